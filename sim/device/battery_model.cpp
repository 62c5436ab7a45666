#include "sim/device/battery_model.h"

#include "sim/device/device_refusal.h"
#include "sim/word_shapes.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace sim {
namespace {

// The current of a phone lying on a table, and of one on a typical 1 A charger, in mA.
constexpr std::int64_t idleAmperage = -300;
constexpr std::int64_t chargerAmperage = 1000;

struct ModelBattery {
    std::string_view machine; // a hardware model ("iPad5,3"), or a family ("iPad") for its others
    std::int64_t designCapacity;
};

// Design capacities in mAh; the first row that matches wins, so families come after their models.
constexpr ModelBattery modelBatteries[] = {
    {"iPhone4,1", 1430}, {"iPhone5,1", 1440}, {"iPhone5,2", 1440}, {"iPhone5,3", 1510},
    {"iPhone5,4", 1510}, {"iPhone6,1", 1560}, {"iPhone6,2", 1560}, {"iPhone7,1", 2915},
    {"iPhone7,2", 1810}, {"iPhone8,1", 1715}, {"iPhone8,2", 2750}, {"iPhone8,4", 1624},
    {"iPhone9,1", 1960}, {"iPhone9,3", 1960}, {"iPhone9,2", 2900}, {"iPhone9,4", 2900},
    {"iPod5,1", 1030},   {"iPod7,1", 1043},   {"iPad4,1", 8827},   {"iPad4,2", 8827},
    {"iPad4,4", 6471},   {"iPad4,5", 6471},   {"iPad5,3", 7340},   {"iPad5,4", 7340},
    {"iPad", 7340},      {"iPod", 1043},
};

std::int64_t designCapacityOf(std::string_view machine) {
    for (const ModelBattery& row : modelBatteries) {
        bool family = row.machine.find(',') == std::string_view::npos;
        if (machine == row.machine || (family && machine.starts_with(row.machine)))
            return row.designCapacity;
    }
    return 1810; // a phone of a model the table does not know
}

// One power supply folder: each file holds one value and a line end.
class SupplyFolder {
public:
    explicit SupplyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::optional<std::string> text(const char* name) const {
        std::ifstream file(folder_ / name);
        std::string line;
        if (!file || !std::getline(file, line)) return std::nullopt;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        return line;
    }
    std::optional<std::int64_t> number(const char* name) const {
        auto value = text(name);
        return value ? wholeNumberOf(*value) : std::nullopt;
    }

private:
    std::filesystem::path folder_;
};

std::int64_t thousandths(std::optional<std::int64_t> micro) {
    return micro ? static_cast<std::int64_t>(std::llround(static_cast<double>(*micro) / 1000.0))
                 : 0;
}

// A charge in mAh from an energy in µWh at a voltage in µV.
std::int64_t chargeFromEnergy(std::optional<std::int64_t> energy, std::int64_t microvolts) {
    if (!energy || microvolts <= 0) return 0;
    return static_cast<std::int64_t>(
        std::llround(static_cast<double>(*energy) * 1000.0 / static_cast<double>(microvolts)));
}

// A driver's temperature in tenths of a degree as hundredths, pinned at the ends of the range
// instead of overflowing on a value no battery reports.
std::int64_t hundredthsFromTenths(std::int64_t tenths) {
    using Limits = std::numeric_limits<std::int64_t>;
    if (tenths > Limits::max() / 10) return Limits::max();
    if (tenths < Limits::min() / 10) return Limits::min();
    return tenths * 10;
}

bool chargerOnline(const std::vector<std::filesystem::path>& supplies) {
    for (const auto& folder : supplies) {
        SupplyFolder supply(folder);
        auto type = supply.text("type");
        if (type && *type != "Battery" && supply.number("online").value_or(0) == 1) return true;
    }
    return false;
}

frameworks::BatteryState readSupply(const SupplyFolder& battery, bool charger) {
    frameworks::BatteryState state;
    std::string status = battery.text("status").value_or("Unknown");
    std::int64_t microvolts = battery.number("voltage_now").value_or(0);
    std::int64_t designVolts = battery.number("voltage_min_design").value_or(microvolts);
    if (battery.number("charge_full")) {
        state.currentCapacity = thousandths(battery.number("charge_now"));
        state.maxCapacity = thousandths(battery.number("charge_full"));
        state.designCapacity = thousandths(battery.number("charge_full_design"));
    } else {
        state.currentCapacity = chargeFromEnergy(battery.number("energy_now"), designVolts);
        state.maxCapacity = chargeFromEnergy(battery.number("energy_full"), designVolts);
        state.designCapacity = chargeFromEnergy(battery.number("energy_full_design"), designVolts);
    }
    if (state.designCapacity == 0) state.designCapacity = state.maxCapacity;

    std::int64_t current = thousandths(battery.number("current_now"));
    if (!battery.number("current_now") && microvolts > 0)
        current = chargeFromEnergy(battery.number("power_now"), microvolts);
    // Drivers disagree on the sign of the current; the status says which way it flows.
    current = current < 0 ? -current : current;
    state.amperage = status == "Discharging" ? -current : current;

    state.charging =
        charger || status == "Charging" || status == "Full" || status == "Not charging";
    state.fullyCharged = status == "Full";
    if (auto percent = battery.number("capacity"))
        state.level = static_cast<std::int32_t>(std::clamp<std::int64_t>(*percent, 0, 100));
    else if (state.maxCapacity > 0)
        state.level = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            std::llround(100.0 * static_cast<double>(state.currentCapacity) /
                         static_cast<double>(state.maxCapacity)),
            0, 100));
    state.voltage = thousandths(battery.number("voltage_now"));
    state.cycles = battery.number("cycle_count").value_or(0);
    state.temperature = hundredthsFromTenths(battery.number("temp").value_or(0));
    return state;
}

// A figure given alone moves the ones that follow from it, as in a real battery: the level and
// the charge in it, a charger and the current flowing in. Figures given together stay as given.
void keepTogether(frameworks::BatteryState& battery, const BatteryChange& given) {
    double full = static_cast<double>(battery.maxCapacity);
    if (given.level && !given.currentCapacity)
        battery.currentCapacity = std::llround(full * std::clamp(battery.level, 0, 100) / 100.0);
    if (given.currentCapacity && !given.level && battery.maxCapacity > 0)
        battery.level = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            std::llround(100.0 * static_cast<double>(battery.currentCapacity) / full), 0, 100));
    if (given.charging && !given.amperage) {
        if (battery.charging)
            battery.amperage = chargerAmperage;
        else if (battery.amperage > 0)
            battery.amperage = idleAmperage;
    }
}

} // namespace

BatteryModel BatteryModel::forMachine(std::string_view machine) {
    frameworks::BatteryState state;
    state.designCapacity = designCapacityOf(machine);
    state.maxCapacity = state.designCapacity * 95 / 100;
    state.currentCapacity = state.maxCapacity;
    state.level = 100;
    state.amperage = idleAmperage;
    state.temperature = 2950;
    state.cycles = 120;
    state.voltage = 4300;
    return BatteryModel(state);
}

BatteryModel BatteryModel::fromPowerSupply(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> supplies;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        supplies.push_back(entry.path());
    if (error)
        throw DeviceRefusal("battery: cannot read " + folder.string() + ": " + error.message());
    std::sort(supplies.begin(), supplies.end());
    for (const auto& path : supplies) {
        SupplyFolder supply(path);
        if (supply.text("type") != "Battery" || supply.number("present") == 0) continue;
        return BatteryModel(readSupply(supply, chargerOnline(supplies)));
    }
    throw DeviceRefusal("battery: no battery under " + folder.string());
}

void BatteryModel::change(const BatteryChange& change) {
    frameworks::BatteryState next = state_;
    auto take = [](auto& field, const auto& given) {
        if (given) field = *given;
    };
    take(next.level, change.level);
    take(next.charging, change.charging);
    take(next.fullyCharged, change.fullyCharged);
    take(next.currentCapacity, change.currentCapacity);
    take(next.maxCapacity, change.maxCapacity);
    take(next.designCapacity, change.designCapacity);
    take(next.amperage, change.amperage);
    take(next.temperature, change.temperature);
    take(next.cycles, change.cycles);
    keepTogether(next, change);
    state_ = next;
}

void BatteryModel::writeInto(const std::filesystem::path& deviceRoot) const {
    frameworks::writeBatteryState(deviceRoot.string(), state_);
}

} // namespace sim
