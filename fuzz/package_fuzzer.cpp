// A package as `install FILE.deb` takes it: the bytes become a file, installed into a device
// folder whose /usr/sbin/ioreg is a link to a decoy beside it, as a device's registry tool is a
// link to the build's; then the device writes its clock and its battery, as a booted device does.
// A package the device cannot take must be refused with RootRefusal; any other exception escapes
// and counts as a fault, and so does anything written beside the device folder and any change of
// the decoy. The fuzzer runs confined as a device's processes are, writing only beneath its
// temporary folder and the folders libFuzzer keeps its corpus and findings in, so that a write
// that would leave the device is refused (and raises) instead of landing on this machine.

#include "platform/foundation/date.h"
#include "platform/frameworks/services/battery_state.h"
#include "sim/root/device_root.h"
#include "sim/root/packages.h"
#include "sim/root/root_refusal.h"
#include "sim/sandbox/sandbox.h"
#include "testing/device_folder.h"
#include "testing/files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string decoyBytes = "a file of this machine's, not the device's\n";

// A folder of this process's own under TMPDIR, removed when the process ends.
const fs::path& scratch() {
    static const ScratchFolder folder("package-fuzz");
    return folder.path();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const char* temporary = std::getenv("TMPDIR");
    sim::sandbox::Reach reach{{temporary && *temporary ? temporary : "/tmp", "/dev/null"}, {"/"}};
    for (int i = 1; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        if (argument.starts_with("-artifact_prefix="))
            reach.writable.push_back(fs::path(argument.substr(17)).parent_path().string());
        else if (!argument.starts_with("-"))
            reach.writable.push_back(argument); // a corpus folder
    }
    if (sim::sandbox::landlockVersion()) sim::sandbox::confine(reach);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path deb = scratch() / "input.deb";
    const fs::path device = scratch() / "device";
    const fs::path decoy = scratch() / "decoy";
    std::ofstream(deb, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::ofstream(decoy, std::ios::binary | std::ios::trunc) << decoyBytes;
    {
        sim::DeviceRoot root(device.string());
        fs::create_directories(root.hostPath("/usr/sbin"));
        fs::create_symlink(decoy, root.hostPath("/usr/sbin/ioreg"));
        sim::Packages packages(root, "amd64");
        packages.guard("/usr/sbin/ioreg", "the device's link to a program of this machine", false);
        try {
            packages.install(deb, sim::Packages::FromCopy::No);
        } catch (const sim::RootRefusal&) {
        }
        foundation::WallClock::writeDeviceClock(root.path().string(), {foundation::Date{0}, 0});
        frameworks::writeBatteryState(root.path().string(), frameworks::BatteryState{});
    }
    if (fileText(decoy) != decoyBytes) std::abort();
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch()))
        if (entry.path() != deb && entry.path() != device && entry.path() != decoy) std::abort();
    return 0;
}
