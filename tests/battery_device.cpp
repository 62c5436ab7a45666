#include "tests/battery_device.h"

#include "platform/foundation/plist.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path freshFolder() {
    static std::atomic<int> next{0};
    fs::path folder = fs::temp_directory_path() /
                      ("orlet-battery-" + std::to_string(getpid()) + "-" + std::to_string(next++));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

} // namespace

BatteryDevice::BatteryDevice() : root_(freshFolder()) {
    fs::create_directories(root_ / "usr/sbin");
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "var/mobile/Library/Preferences");
    fs::create_symlink(ORLET_IOREG_PATH, root_ / "usr/sbin/ioreg");
    fs::create_symlink("/bin/grep", root_ / "bin/grep");
    fs::create_symlink("/bin/sed", root_ / "bin/sed");
    setBattery(exampleBattery());
}

BatteryDevice::~BatteryDevice() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void BatteryDevice::setBattery(const frameworks::BatteryState& state) {
    frameworks::writeBatteryState(root_.string(), state);
}

void BatteryDevice::replaceRegistry(const std::string& script) {
    removeRegistry();
    fs::path tool = root_ / "usr/sbin/ioreg";
    std::ofstream(tool) << "#!/bin/sh\n" << script;
    fs::permissions(tool, fs::perms::owner_all);
}

void BatteryDevice::removeRegistry() {
    fs::remove(root_ / "usr/sbin/ioreg");
}

void BatteryDevice::writePreferences(const foundation::Dictionary& entries) {
    auto bytes =
        foundation::serializePropertyList(foundation::Value(entries), foundation::PlistFormat::Xml);
    fs::path file = root_ / "var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist";
    // A new file, as the settings pane writes it: a reader never sees half of it.
    fs::path partial = file;
    partial += ".partial";
    std::ofstream(partial, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    fs::rename(partial, file);
}

void BatteryDevice::boot(platform::Profile profile) {
    platform::setUp(profile, root_.string(), "com.apple.springboard");
}

frameworks::BatteryState exampleBattery() {
    frameworks::BatteryState state;
    state.level = 84;
    state.currentCapacity = 523;
    state.maxCapacity = 620;
    state.designCapacity = 810;
    state.amperage = -300;
    state.temperature = 945;
    state.cycles = 321;
    state.voltage = 3900;
    return state;
}
