// ioreg: the registry tool of a simulated device. It answers the one query the device's software
// makes, `ioreg -rd1 -c AppleARMPMUCharger`, with the charger entry made from the device's battery.
// It belongs to the device it is installed in, DEVICE/usr/sbin/ioreg, and finds that device from
// its own location.

#include "platform/foundation/replace_file.h"
#include "platform/frameworks/services/battery_state.h"
#include "tools/ioreg/registry_text.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: ioreg -rd1 -c AppleARMPMUCharger\n"
                               "\n"
                               "Prints the battery charger entry of this device's I/O registry.\n"
                               "This is the only query the simulated registry answers.\n";

namespace fs = std::filesystem;

fs::path ownLocation(const char* argv0) {
    // The path it was started by, not the file a symlink points to: the device links its tools.
    std::string_view started = argv0 ? argv0 : "";
    if (started.find('/') != std::string_view::npos)
        return fs::absolute(fs::path(started)).lexically_normal();
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "ioreg: %s\n", message.c_str());
    return 1;
}

int write(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return fail("cannot write the registry");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (arguments != std::vector<std::string_view>{"-rd1", "-c", "AppleARMPMUCharger"}) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    fs::path location = ownLocation(argc > 0 ? argv[0] : nullptr);
    fs::path sbin = location.parent_path();
    fs::path root = sbin.parent_path().parent_path();
    if (location.filename() != "ioreg" || sbin.filename() != "sbin" ||
        sbin.parent_path().filename() != "usr")
        return fail("not installed in a device (expected DEVICE/usr/sbin/ioreg, run from " +
                    location.string() + ")");
    try {
        // A phone's registry text saved into the device is printed as it was saved.
        std::optional<std::string> saved = platform::readFileAtName(
            root / std::string(frameworks::kBatteryRegistryDevicePath).substr(1),
            platform::kLargestStateFile);
        if (saved) return write(*saved);
        auto battery = frameworks::readBatteryState(root.string());
        if (!battery)
            return fail("the device at " + root.string() + " has no battery (no " +
                        std::string(frameworks::kBatteryStateDevicePath) + ")");
        return write(ioreg::registryEntryText("AppleARMPMUCharger",
                                              frameworks::chargerProperties(*battery)));
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
