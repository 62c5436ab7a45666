// A package as `install FILE.deb` takes it: the bytes become a file, installed into a device
// folder whose /usr/sbin/ioreg is a link to a decoy beside it, as a device's registry tool is a
// link to the build's; then the device writes its clock and its battery, as a booted device does.
// A package the device cannot take must be refused with RootRefusal; any other exception escapes
// and counts as a fault, and so does anything written beside the device folder and any change of
// the decoy.

#include "platform/foundation/date.h"
#include "platform/frameworks/services/battery_state.h"
#include "sim/root/device_root.h"
#include "sim/root/packages.h"
#include "sim/root/root_refusal.h"
#include "testing/device_folder.h"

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

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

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
    if (contents(decoy) != decoyBytes) std::abort();
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch()))
        if (entry.path() != deb && entry.path() != device && entry.path() != decoy) std::abort();
    return 0;
}
