#include "bench/bench_device.h"

#include "platform/foundation/plist.h"
#include "platform/platform.h"

#include <fstream>
#include <stdexcept>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace bench {

fs::path programFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

BenchDevice::BenchDevice() {
    std::string pattern = (fs::temp_directory_path() / "orlet-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a device folder");
    root_ = pattern;
    fs::create_directories(root_ / "usr/sbin");
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "var/mobile/Library/Preferences");
    fs::create_symlink(programFolder() / "ioreg", root_ / "usr/sbin/ioreg");
    fs::create_symlink("/bin/grep", root_ / "bin/grep");
    fs::create_symlink("/bin/sed", root_ / "bin/sed");
    fs::create_symlink("/bin/true", root_ / "bin/true"); // for the floor of do-nothing programs
    frameworks::writeBatteryState(root_.string(), benchBattery());
}

BenchDevice::~BenchDevice() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void BenchDevice::writePreferences(const foundation::Dictionary& entries) const {
    auto bytes =
        foundation::serializePropertyList(foundation::Value(entries), foundation::PlistFormat::Xml);
    std::ofstream(root_ / "var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist",
                  std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void BenchDevice::boot(const std::string& system) const {
    platform::Profile profile;
    profile.systemVersion = system;
    profile.machine = "iPhone9,1";
    profile.screenWidth = 375;
    profile.screenHeight = 667;
    platform::setUp(profile, root_.string(), "com.apple.springboard");
}

frameworks::BatteryState benchBattery() {
    frameworks::BatteryState battery;
    battery.level = 84;
    battery.currentCapacity = 523;
    battery.maxCapacity = 620;
    battery.designCapacity = 810;
    battery.amperage = -300;
    battery.temperature = 945;
    battery.cycles = 321;
    battery.voltage = 3900;
    return battery;
}

std::vector<std::string> switchIdentifiers(int count) {
    static const char* const defaults[] = {
        "com.a3tweaks.switch.airplane-mode", "com.a3tweaks.switch.wifi",
        "com.a3tweaks.switch.bluetooth", "com.a3tweaks.switch.do-not-disturb",
        "com.a3tweaks.switch.rotation-lock"};
    std::vector<std::string> identifiers;
    for (int i = 0; i < count; ++i)
        identifiers.push_back(i < 5 ? std::string(defaults[i])
                                    : "com.example.switch." + std::to_string(i));
    return identifiers;
}

} // namespace bench
