/*
 * Keeps one device folder per process and maps device paths into it, so that input files and
 * scripts land where the platform looks once boot has pointed it there.
 */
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
    fs::create_directories(folder_ / "bin");
    fs::create_directories(folder_ / "usr/sbin");
    fs::create_symlink("/bin/grep", folder_ / "bin/grep");
    fs::create_symlink("/bin/sed", folder_ / "bin/sed");
}

fs::path FuzzDevice::hostPath(const std::string& devicePath) const {
    // The leading slash must go: joining an absolute path would discard folder_.
    // "/var/registry.txt" becomes var/registry.txt under the folder.
    return folder_ / fs::path(devicePath).relative_path();
}

void FuzzDevice::writeFile(const std::string& devicePath, const std::uint8_t* data,
                           std::size_t size) {
    std::ofstream file(hostPath(devicePath), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) throw std::runtime_error("cannot write " + devicePath);
}

void FuzzDevice::writeProgram(const std::string& devicePath, const std::string& script) {
    fs::path program = hostPath(devicePath);
    // The temporary stream closes at the end of this statement, so the script is complete before
    // anything runs it.
    std::ofstream(program) << "#!/bin/sh\n" << script;
    fs::permissions(program, fs::perms::owner_all);
}

void FuzzDevice::boot(platform::Profile profile) {
    platform::setUp(profile, folder_.string(), "com.apple.springboard");
}

} // namespace fuzz
