#include "sim/device/saved_battery.h"

#include "platform/foundation/plist.h"
#include "platform/foundation/replace_file.h"
#include "sim/device/device_refusal.h"
#include "sim/host_files.h"
#include "sim/ipc/protocol.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sim {
namespace {

using foundation::Value;

// A property line of the registry's text, `"Name" = value`: the name and where its value starts.
struct PropertyLine {
    std::string name;
    std::size_t valueStart = 0;
};

// For a line of six spaces and then "CycleCount" = 321, the quotes stand at 6 and 17 and the value
// starts at 21, four past the closing quote. Lines of another shape, such as braces, answer none
// and are passed over by the callers.
std::optional<PropertyLine> propertyLine(std::string_view line) {
    std::size_t open = line.find_first_not_of(' ');
    if (open == std::string_view::npos || line[open] != '"') return std::nullopt;
    std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos || close == open + 1) return std::nullopt;
    if (line.substr(close + 1, 3) != " = ") return std::nullopt;
    return PropertyLine{std::string(line.substr(open + 1, close - open - 1)), close + 4};
}

// Line ends are dropped here and set() puts one after each line, so a text without a final line
// end gains one at its first change.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);)
        lines.push_back(line);
    return lines;
}

// A value as the registry prints it: flags as Yes and No, figures unsigned.
std::string printedValue(const Value& value) {
    if (value.kind() == Value::Kind::Boolean) return value.boolValue() ? "Yes" : "No";
    // A negative figure wraps round to its unsigned 64-bit form: -500 is printed as
    // 18446744073709551116.
    return std::to_string(static_cast<std::uint64_t>(value.integerValue()));
}

// The figures a `battery` line names, each with the entry that holds it.
struct NamedFigure {
    const char* entry;
    // A pointer to member lets change() go through the table in one loop; a new plain figure needs
    // only a new row.
    std::optional<std::int64_t> BatteryChange::*field;
};
// The level and the two flags are not here because change() treats them apart: the level needs
// scaling and charging sets two entries.
constexpr NamedFigure namedFigures[] = {
    {"AppleRawCurrentCapacity", &BatteryChange::currentCapacity},
    {"AppleRawMaxCapacity", &BatteryChange::maxCapacity},
    {"DesignCapacity", &BatteryChange::designCapacity},
    {"InstantAmperage", &BatteryChange::amperage},
    {"Temperature", &BatteryChange::temperature},
    {"CycleCount", &BatteryChange::cycles},
};

} // namespace

SavedBattery SavedBattery::read(Form form, const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes = readRegularFile(file, fileLimit);
    if (form == Form::Status) return fromStatus(bytes, file.string());
    return fromRegistry(std::string(bytes.begin(), bytes.end()), file.string());
}

SavedBattery SavedBattery::fromStatus(const std::vector<std::uint8_t>& bytes,
                                      const std::string& name) {
    std::optional<Value> value = foundation::parsePropertyList(bytes);
    if (!value)
        throw DeviceRefusal("battery-status: " + name +
                            " is no property list (XML, binary or text form)");
    if (!value->dictionary())
        throw DeviceRefusal("battery-status: " + name +
                            " holds no dictionary: a battery status is a dictionary of entries "
                            "such as CurrentCapacity");
    SavedBattery saved(Form::Status, name);
    saved.entries_ = *value->dictionary();
    return saved;
}

// emplace keeps the first of several properties with the same name, and set() likewise edits the
// first matching line, so both speak of the same one. The text is moved into place only after its
// lines have been read.
SavedBattery SavedBattery::fromRegistry(std::string text, const std::string& name) {
    SavedBattery saved(Form::Registry, name);
    for (const std::string& line : linesOf(text))
        if (std::optional<PropertyLine> property = propertyLine(line))
            saved.entries_.emplace(property->name, Value(line.substr(property->valueStart)));
    if (saved.entries_.empty())
        throw DeviceRefusal("battery-registry: " + name +
                            " holds no registry property (lines such as \"CycleCount\" = 321, as "
                            "ioreg -rd1 -c AppleARMPMUCharger prints them)");
    saved.registryText_ = std::move(text);
    return saved;
}

// A missing entry gives an empty Value, which state() relies on to fall back from one entry to
// another. A status value is handed on unchanged. A registry value is cut at its first space and
// loses its quotes, so "ab cd" in quotes is read as ab.
Value SavedBattery::reading(const std::string& key) const {
    auto entry = entries_.find(key);
    if (entry == entries_.end()) return Value();
    if (form_ == Form::Status) return entry->second;
    std::string printed = entry->second.textOr("");
    printed = printed.substr(0, printed.find(' '));
    std::erase(printed, '"');
    std::erase(printed, '=');
    return Value(printed);
}

frameworks::BatteryState SavedBattery::state() const {
    frameworks::BatteryState state;
    std::int32_t charge = reading("CurrentCapacity").intValue();
    std::int32_t scale = reading("MaxCapacity").intValue();
    // Multiplying by 100.0 first keeps the sum in floating point, clear of integer overflow and
    // truncation. A charge of 1650 of 1715 is 96.2 and gives 96; 1730 of 1715 is 100.9, rounds to
    // 101 and is clamped to 100. Without a positive scale the charge is taken as the percentage
    // itself.
    double percent = scale > 0 ? 100.0 * charge / scale : charge;
    state.level = static_cast<std::int32_t>(std::clamp(std::lround(percent), 0L, 100L));
    Value connected = reading("ExternalConnected");
    // ExternalConnected decides whenever it is present, even when it says no and IsCharging says
    // yes.
    state.charging = connected ? connected.boolValue() : reading("IsCharging").boolValue();
    state.fullyCharged = reading("FullyCharged").boolValue();
    state.currentCapacity = reading("AppleRawCurrentCapacity").intValue();
    state.maxCapacity = reading("AppleRawMaxCapacity").intValue();
    state.designCapacity = reading("DesignCapacity").intValue();
    state.amperage = reading("InstantAmperage").intValue();
    state.temperature = reading("Temperature").intValue();
    state.cycles = reading("CycleCount").intValue();
    state.voltage = reading("Voltage").intValue();
    return state;
}

// A status entry is simply replaced, with its type. A registry entry is changed twice, in entries_
// for readings and in registryText_ for the file, so both must be updated together. change()
// passes only booleans and integers, the two kinds printedValue handles.
void SavedBattery::set(const std::string& key, const Value& value) {
    if (form_ == Form::Status) {
        entries_.insert_or_assign(key, value);
        return;
    }
    std::string printed = printedValue(value);
    entries_.insert_or_assign(key, Value(printed));
    std::vector<std::string> lines = linesOf(registryText_);
    auto named = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        std::optional<PropertyLine> property = propertyLine(line);
        return property && property->name == key;
    });
    if (named != lines.end()) {
        // Everything from the value to the end of the line is replaced, while the indent and the
        // name stay as they were saved.
        named->replace(propertyLine(*named)->valueStart, std::string::npos, printed);
    } else {
        // A property the saved entry lacks goes at the end of its first entry's braces.
        auto closing = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find_first_not_of(' ') != std::string::npos &&
                   line.substr(line.find_first_not_of(' ')) == "}";
        });
        // insert puts the line before the brace. If no line is a lone closing brace, closing is
        // the end of the list and the property becomes the last line.
        lines.insert(closing, "      \"" + key + "\" = " + printed);
    }
    registryText_.clear();
    for (const std::string& line : lines)
        registryText_ += line + "\n";
}

void SavedBattery::change(const BatteryChange& change) {
    // The level is a percentage, so it is scaled to the saved MaxCapacity: 50 of 1715 is 857.5,
    // stored as 858, which state() reads back as 50. Without a positive scale it is stored as
    // given, matching how state() reads it.
    if (change.level) {
        std::int32_t scale = reading("MaxCapacity").intValue();
        set("CurrentCapacity",
            Value(static_cast<long long>(
                scale > 0 ? std::llround(static_cast<double>(*change.level) * scale / 100.0)
                          : *change.level)));
    }
    // Both entries are set because state() looks at ExternalConnected first; changing IsCharging
    // alone would go unnoticed wherever the other is present.
    if (change.charging) {
        set("ExternalConnected", Value(*change.charging));
        set("IsCharging", Value(*change.charging));
    }
    if (change.fullyCharged) set("FullyCharged", Value(*change.fullyCharged));
    // A figure the line did not give is an empty optional, and its entry is left as saved.
    for (const NamedFigure& figure : namedFigures)
        if (const std::optional<std::int64_t>& given = change.*(figure.field))
            set(figure.entry, Value(static_cast<long long>(*given)));
}

std::pair<std::string, std::string> SavedBattery::file() const {
    if (form_ == Form::Registry) return {frameworks::kBatteryRegistryDevicePath, registryText_};
    std::vector<std::uint8_t> bytes =
        foundation::serializePropertyList(Value(entries_), foundation::PlistFormat::Xml);
    return {frameworks::kBatteryStatusDevicePath, std::string(bytes.begin(), bytes.end())};
}

void SavedBattery::writeInto(const std::filesystem::path& deviceRoot) const {
    auto [devicePath, bytes] = file();
    std::filesystem::path path = deviceRoot / devicePath.substr(1);
    std::filesystem::create_directories(path.parent_path());
    platform::replaceFile(path, bytes);
}

nlohmann::json SavedBattery::toJson() const {
    return {{"form", form_ == Form::Status ? "status" : "registry"},
            {"file", name_},
            {"entries", protocol::valueToJson(Value(entries_))}};
}

} // namespace sim
