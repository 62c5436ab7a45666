#include "sim/device/battery_model.h"

#include "sim/device/device_refusal.h"
#include "sim/word_shapes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

// The most a value of a power supply takes: a number or a word and a line end, far less.
constexpr std::size_t valueLimit = 4096;

// One power supply folder: each file holds one value and a line end. A value is read from a
// regular file only, opened without waiting (a FIFO there never holds the device up) and read to
// at most 4 KiB; anything else is a figure the supply lacks, said once on `warn`.
class SupplyFolder {
public:
    SupplyFolder(std::filesystem::path folder, const WarnLine& warn)
        : folder_(std::move(folder)), warn_(warn) {}

    std::optional<std::string> text(const char* name) const {
        auto [known, added] = values_.try_emplace(name);
        if (added) known->second = read(folder_ / name);
        return known->second;
    }
    std::optional<std::int64_t> number(const char* name) const {
        auto value = text(name);
        return value ? wholeNumberOf(*value) : std::nullopt;
    }

private:
    std::optional<std::string> read(const std::filesystem::path& file) const {
        auto missing = [&](const std::string& why) -> std::optional<std::string> {
            if (warn_) warn_("battery: " + file.string() + " " + why + ": the figure is missing");
            return std::nullopt;
        };
        auto unreadable = [&](int reason) {
            return missing(std::string("cannot be read (") + std::strerror(reason) + ")");
        };
        Descriptor value{open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        // A figure the driver does not keep is no file, or one it has no data for.
        auto absent = [](int reason) {
            return reason == ENOENT || reason == ENOTDIR || reason == ENODATA;
        };
        if (value.fd < 0) return absent(errno) ? std::nullopt : unreadable(errno);
        struct stat info {};
        if (fstat(value.fd, &info) != 0 || !S_ISREG(info.st_mode))
            return missing("is no regular file");
        std::string bytes;
        char chunk[512];
        while (bytes.size() <= valueLimit) {
            ssize_t got = ::read(value.fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return absent(errno) ? std::nullopt : unreadable(errno);
            if (got == 0) break;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        if (bytes.size() > valueLimit) return missing("holds more than 4 KiB");
        std::string line = bytes.substr(0, bytes.find('\n'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        return line;
    }

    std::filesystem::path folder_;
    const WarnLine& warn_;
    mutable std::map<std::string, std::optional<std::string>> values_;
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

bool chargerOnline(const std::vector<SupplyFolder>& supplies) {
    for (const SupplyFolder& supply : supplies) {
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

BatteryModel BatteryModel::fromPowerSupply(const std::filesystem::path& folder,
                                           const WarnLine& warn) {
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        paths.push_back(entry.path());
    if (error)
        throw DeviceRefusal("battery: cannot read " + folder.string() + ": " + error.message());
    std::sort(paths.begin(), paths.end());
    // Each supply read once, so that a file it cannot take is said once.
    std::vector<SupplyFolder> supplies;
    for (const auto& path : paths)
        supplies.emplace_back(path, warn);
    for (const SupplyFolder& supply : supplies) {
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
