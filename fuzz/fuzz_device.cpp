#include "fuzz/fuzz_device.h"

#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzz {

FuzzDevice& FuzzDevice::shared() {
    static FuzzDevice device;
    return device;
}

FuzzDevice::FuzzDevice() {
    std::string pattern = (fs::temp_directory_path() / "orlet-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the device");
    root_ = pattern;
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "usr/sbin");
    fs::create_directories(root_ / "var/mobile/Library/Preferences");
    fs::create_symlink("/bin/grep", root_ / "bin/grep");
    fs::create_symlink("/bin/sed", root_ / "bin/sed");
}

FuzzDevice::~FuzzDevice() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path FuzzDevice::hostPath(const std::string& devicePath) const {
    return root_ / fs::path(devicePath).relative_path();
}

void FuzzDevice::writeFile(const std::string& devicePath, const std::uint8_t* data,
                           std::size_t size) {
    std::ofstream file(hostPath(devicePath), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) throw std::runtime_error("cannot write " + devicePath);
}

void FuzzDevice::writeProgram(const std::string& devicePath, const std::string& script) {
    fs::path program = hostPath(devicePath);
    std::ofstream(program) << "#!/bin/sh\n" << script;
    fs::permissions(program, fs::perms::owner_all);
}

void FuzzDevice::boot(platform::Profile profile) {
    platform::setUp(profile, root_.string(), "com.apple.springboard");
}

} // namespace fuzz
