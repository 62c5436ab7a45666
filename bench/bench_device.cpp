#include "bench/bench_device.h"

#include "platform/platform.h"
#include "testing/example_battery.h"

namespace fs = std::filesystem;

namespace bench {

// Resolved through the running executable, so the working directory does not matter; read_symlink
// throws if /proc is not there.
fs::path programFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

BenchDevice::BenchDevice() : DeviceFolder("bench") {
    fs::create_directories(*this / "usr/sbin");
    fs::create_directories(*this / "bin");
    fs::create_symlink(programFolder() / "ioreg", *this / "usr/sbin/ioreg");
    fs::create_symlink("/bin/grep", *this / "bin/grep");
    fs::create_symlink("/bin/sed", *this / "bin/sed");
    frameworks::writeBatteryState(string(), exampleBattery());
}

void BenchDevice::boot(const std::string& system) const {
    platform::Profile profile;
    profile.systemVersion = system;
    profile.machine = "iPhone9,1";
    profile.screenWidth = 375;
    profile.screenHeight = 667;
    platform::setUp(profile, string(), "com.apple.springboard");
}

std::vector<std::string> switchIdentifiers(int count) {
    static const char* const defaults[] = {
        "com.a3tweaks.switch.airplane-mode", "com.a3tweaks.switch.wifi",
        "com.a3tweaks.switch.bluetooth", "com.a3tweaks.switch.do-not-disturb",
        "com.a3tweaks.switch.rotation-lock"};
    std::vector<std::string> identifiers;
    // Made-up names carry the index: a count of 7 ends with com.example.switch.5 and
    // com.example.switch.6, and 0 or less gives an empty list.
    for (int i = 0; i < count; ++i)
        identifiers.push_back(i < 5 ? std::string(defaults[i])
                                    : "com.example.switch." + std::to_string(i));
    return identifiers;
}

} // namespace bench
