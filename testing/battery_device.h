#pragma once

// A device folder for the battery tests, laid out as the device lays one out: the registry tool at
// usr/sbin/ioreg, the host's grep and sed at bin/, a battery file and a preferences folder. The
// platform of this process is set up on it by `boot`.

#include "platform/foundation/value.h"
#include "platform/frameworks/services/battery_state.h"
#include "platform/platform.h"
#include "testing/device_folder.h"
#include "testing/example_battery.h"

#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class BatteryDevice final {
public:
    BatteryDevice();
    BatteryDevice(const BatteryDevice&) = delete;
    BatteryDevice& operator=(const BatteryDevice&) = delete;

    const std::filesystem::path& root() const { return root_.path(); }

    void setBattery(const frameworks::BatteryState& state);
    // Puts a shell script in the registry tool's place, for registries that print what ours never
    // does (one property twice, bytes that are not UTF-8…).
    void replaceRegistry(const std::string& script);
    void removeRegistry();
    void writePreferences(const foundation::Dictionary& entries) const {
        root_.writePreferences(entries);
    }

    // Sets up this process's platform on the device (SpringBoard on `profile`).
    void boot(platform::Profile profile = {});

private:
    DeviceFolder root_{"battery"};
};

// Writes a power-supply folder of the kind Linux keeps under /sys/class/power_supply: one file for
// each figure, holding its value on a line.
void writeSupply(const std::filesystem::path& folder,
                 std::initializer_list<std::pair<const char*, const char*>> files);

struct ProgramRun {
    int status; // the exit status, -1 when the program did not exit
    std::string out;
};
// Runs a program directly (no shell) and collects its standard output.
ProgramRun runProgram(const std::vector<std::string>& argv, bool quietErrors = false);

namespace foundation {
// How a failed expectation shows a value.
inline void PrintTo(const Value& value, std::ostream* out) {
    if (const std::string* text = value.text())
        *out << '"' << *text << '"';
    else if (value.isNone())
        *out << "none";
    else if (value.isNumber())
        *out << value.doubleValue();
    else
        *out << "<value of kind " << static_cast<int>(value.kind()) << ">";
}
} // namespace foundation
