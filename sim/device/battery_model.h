#pragma once

// The simulated device's battery: a realistic battery for each hardware model, or the machine's
// own battery read from a folder laid out like /sys/class/power_supply; changed by the script's
// `battery` command and kept in the device root, where SpringBoard and the registry tool read it.

#include "platform/frameworks/battery_state.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class BatteryModel final {
public:
    explicit BatteryModel(frameworks::BatteryState state) : state_(state) {}

    // The battery of a phone of this hardware model ("iPhone7,2"…) lying on a table: full, not
    // charging, somewhat worn, drawing a little current.
    static BatteryModel forMachine(std::string_view machine);
    // The first battery under `folder` (a folder of power supplies, each a folder of one-value
    // files: type, status, capacity, charge_* or energy_*, current_now, voltage_now, cycle_count,
    // temp). Raises ScriptError when the folder has no battery.
    static BatteryModel fromPowerSupply(const std::filesystem::path& folder);

    const frameworks::BatteryState& state() const { return state_; }

    // The words of a `battery` command: level=N charging=yes|no full=yes|no current=mAh max=mAh
    // design=mAh amperage=mA temperature=N (hundredths of a degree Celsius) cycles=N. Figures
    // given together are taken as given; one given alone moves what follows from it: level= the
    // charge in the battery, current= the level, charging= the current (a charger's when on, an
    // idle phone's when off). charging also says whether a charger is connected. Raises
    // ScriptError for a word it cannot take, and then changes nothing.
    void change(const std::vector<std::string>& words);

    // Writes the battery into the device at `deviceRoot`, replacing what was there.
    void writeInto(const std::filesystem::path& deviceRoot) const;

private:
    frameworks::BatteryState state_;
};

} // namespace sim
