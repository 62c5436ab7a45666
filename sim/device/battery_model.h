#pragma once

// The simulated device's battery: a realistic battery for each hardware model, or the machine's
// own battery read from a folder laid out like /sys/class/power_supply; changed by the script's
// `battery` command and kept in the device root, where SpringBoard and the registry tool read it.

#include "platform/frameworks/services/battery_state.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The figures a change of the battery sets; the others stay as they are, or move with them (see
// BatteryModel::change).
struct BatteryChange {
    std::optional<std::int32_t> level; // percent
    std::optional<bool> charging;      // a charger is connected
    std::optional<bool> fullyCharged;
    std::optional<std::int64_t> currentCapacity; // mAh
    std::optional<std::int64_t> maxCapacity;
    std::optional<std::int64_t> designCapacity;
    std::optional<std::int64_t> amperage;    // mA
    std::optional<std::int64_t> temperature; // hundredths of a degree Celsius
    std::optional<std::int64_t> cycles;
};

// What is said of a value of the host's battery that cannot be taken.
using WarnLine = std::function<void(const std::string& message)>;

class BatteryModel final {
public:
    explicit BatteryModel(frameworks::BatteryState state) : state_(state) {}

    // The battery of a phone of this hardware model ("iPhone7,2"…) lying on a table: full, not
    // charging, somewhat worn, drawing a little current.
    static BatteryModel forMachine(std::string_view machine);
    // The first battery under `folder` (a folder of power supplies, each a folder of one-value
    // files: type, status, capacity, charge_* or energy_*, current_now, voltage_now, cycle_count,
    // temp). Raises DeviceRefusal when the folder has no battery. A value that is no regular file
    // of at most 4 KiB is a missing figure, and `warn` gets a line naming its file.
    static BatteryModel fromPowerSupply(const std::filesystem::path& folder,
                                        const WarnLine& warn = nullptr);

    const frameworks::BatteryState& state() const { return state_; }

    // Figures given together are taken as given; one given alone moves what follows from it: the
    // level the charge in the battery, the charge the level, charging the current (a charger's
    // when on, an idle phone's when off).
    void change(const BatteryChange& change);

    // Writes the battery into the device at `deviceRoot`, replacing what was there.
    void writeInto(const std::filesystem::path& deviceRoot) const;

private:
    frameworks::BatteryState state_;
};

} // namespace sim
