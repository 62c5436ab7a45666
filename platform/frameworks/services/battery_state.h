#pragma once

// The device's battery as its gauge reports it, the charger entry of the I/O registry made from it,
// and the file in the device root that carries it from the device to SpringBoard and to the
// registry tool.

#include "platform/foundation/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frameworks {

struct BatteryState {
    std::int32_t level = 100; // percent, as SpringBoard shows it
    bool charging = false;    // external power is connected and charging
    bool fullyCharged = false;
    std::int64_t currentCapacity = 0; // mAh
    std::int64_t maxCapacity = 0;     // mAh
    std::int64_t designCapacity = 0;  // mAh
    std::int64_t amperage = 0;        // mA, negative while the battery discharges
    std::int64_t temperature = 0;     // hundredths of a degree Celsius
    std::int64_t cycles = 0;
    std::int64_t voltage = 0; // mV

    bool operator==(const BatteryState&) const = default;
};

// Where the device keeps its battery, as a device path.
inline constexpr const char* kBatteryStateDevicePath = "/.device/battery.json";
// A battery saved from a real phone, kept as it was: the status dictionary SpringBoard receives in
// place of the one made from the battery (a property list), and the text the registry tool prints
// in place of the charger entry made from it.
inline constexpr const char* kBatteryStatusDevicePath = "/.device/battery-status.plist";
inline constexpr const char* kBatteryRegistryDevicePath = "/.device/battery-registry.txt";

std::string batteryStateToJson(const BatteryState& state);
// Raises std::runtime_error with a readable message for text that is no battery state.
BatteryState batteryStateFromJson(const std::string& text);

// The battery of the device at `deviceRoot` (a host folder); none when it has no battery file.
// Raises std::runtime_error for a file that cannot be read or is no battery state.
std::optional<BatteryState> readBatteryState(const std::string& deviceRoot);
// Replaces the file whole, so a reader never sees half of it.
void writeBatteryState(const std::string& deviceRoot, const BatteryState& state);

// The properties of the AppleARMPMUCharger registry entry, in the order the registry lists them.
// Flags are booleans, figures integers, "BatteryData" and "AdapterDetails" nested dictionaries.
using RegistryProperties = std::vector<std::pair<std::string, foundation::Value>>;
RegistryProperties chargerProperties(const BatteryState& state);

} // namespace frameworks
