/*
 * Converts the battery state to and from its JSON file, and derives the charger entry's properties
 * from it. One field list drives both directions, so a field added there is written and read under
 * the same key. Reading goes from path to text to parsed object to fields, and runtime errors on
 * that way carry a "battery state:" prefix; writing builds the whole text before it replaces the
 * file.
 */
#include "platform/frameworks/services/battery_state.h"

#include "platform/foundation/replace_file.h"

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace frameworks {

namespace {

using nlohmann::json;

// The file's keys, each bound to its field, in the order the file lists them.
template <class Visitor> void visitFields(BatteryState& state, Visitor&& visit) {
    visit("level", state.level);
    visit("charging", state.charging);
    visit("fullyCharged", state.fullyCharged);
    visit("currentCapacity", state.currentCapacity);
    visit("maxCapacity", state.maxCapacity);
    visit("designCapacity", state.designCapacity);
    visit("amperage", state.amperage);
    visit("temperature", state.temperature);
    visit("cycles", state.cycles);
    visit("voltage", state.voltage);
}

template <class T> void readField(const json& object, const char* key, T& field) {
    auto entry = object.find(key);
    // A missing key leaves the field's default in place, so a partial file is accepted. A present
    // key must fit: a boolean for a flag, a whole number for a figure, so 81.5 is refused.
    if (entry == object.end()) return;
    auto bad = [&] {
        return std::runtime_error(std::string("battery state: bad value for \"") + key + "\"");
    };
    if constexpr (std::is_same_v<T, bool>) {
        if (!entry->is_boolean()) throw bad();
        field = entry->get<bool>();
    } else {
        // Unsigned is tested first because the library also counts unsigned numbers as integers,
        // and reading one above the signed range as int64 would wrap. For the 32-bit level,
        // 2147483647 passes and 2147483648 is refused.
        if (entry->is_number_unsigned()) {
            auto value = entry->get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) throw bad();
            field = static_cast<T>(value);
        } else if (entry->is_number_integer()) {
            auto value = entry->get<std::int64_t>();
            if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
                throw bad();
            field = static_cast<T>(value);
        } else {
            throw bad();
        }
    }
}

std::filesystem::path statePath(const std::string& deviceRoot) {
    // The leading slash is cut because joining an absolute path would discard the device root:
    // "/.device/battery.json" becomes ".device/battery.json" below it.
    return std::filesystem::path(deviceRoot) / std::string(kBatteryStateDevicePath).substr(1);
}

} // namespace

std::string batteryStateToJson(const BatteryState& state) {
    // The ordered type keeps the field list's order, where the plain one sorts its keys.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // The visitor takes fields by mutable reference, so it is given a copy.
    BatteryState copy = state;
    visitFields(copy, [&](const char* key, auto& field) { object[key] = field; });
    return object.dump(2) + "\n";
}

BatteryState batteryStateFromJson(const std::string& text) {
    // With exceptions turned off, malformed text yields a discarded value, which the object check
    // refuses along with valid JSON of another type.
    json object = json::parse(text, nullptr, false);
    if (!object.is_object()) throw std::runtime_error("battery state: not a JSON object");
    BatteryState state;
    visitFields(state, [&](const char* key, auto& field) { readField(object, key, field); });
    return state;
}

std::optional<BatteryState> readBatteryState(const std::string& deviceRoot) {
    std::filesystem::path path = statePath(deviceRoot);
    std::optional<std::string> text;
    try {
        text = platform::readFileAtName(path, platform::kLargestStateFile);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("battery state: ") + error.what());
    }
    if (!text) return std::nullopt;
    // Parsing stays outside the try because its errors already carry the prefix.
    return batteryStateFromJson(*text);
}

void writeBatteryState(const std::string& deviceRoot, const BatteryState& state) {
    std::filesystem::path path = statePath(deviceRoot);
    std::filesystem::create_directories(path.parent_path());
    try {
        platform::replaceFile(path, batteryStateToJson(state));
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("battery state: ") + error.what());
    }
}

RegistryProperties chargerProperties(const BatteryState& state) {
    using foundation::Dictionary;
    using foundation::Value;
    Dictionary batteryData{
        {"CycleCount", Value(state.cycles)},       {"DesignCapacity", Value(state.designCapacity)},
        {"MaxCapacity", Value(state.maxCapacity)}, {"StateOfCharge", Value(state.level)},
        {"Voltage", Value(state.voltage)},
    };
    Dictionary adapter = state.charging ? Dictionary{{"Current", Value(1000)},
                                                     {"Description", Value("usb charger")},
                                                     {"Voltage", Value(5000)},
                                                     {"Watts", Value(5)}}
                                        : Dictionary{{"Current", Value(0)},
                                                     {"Description", Value("batt")},
                                                     {"Voltage", Value(0)},
                                                     {"Watts", Value(0)}};
    // The level appears as "CurrentCapacity" out of a fixed "MaxCapacity" of 100, so level 80
    // reads as 80 of 100. The gauge's own maximum goes under "AppleRawMaxCapacity" and the
    // "MaxCapacity" nested in "BatteryData".
    return {
        {"ExternalConnected", Value(state.charging)},
        {"AppleRawCurrentCapacity", Value(state.currentCapacity)},
        {"AppleRawMaxCapacity", Value(state.maxCapacity)},
        {"BatteryData", Value(std::move(batteryData))},
        {"InstantAmperage", Value(state.amperage)},
        {"Amperage", Value(state.amperage)},
        {"CurrentCapacity", Value(state.level)},
        {"MaxCapacity", Value(100)},
        {"DesignCapacity", Value(state.designCapacity)},
        {"CycleCount", Value(state.cycles)},
        {"Temperature", Value(state.temperature)},
        {"Voltage", Value(state.voltage)},
        {"IsCharging", Value(state.charging)},
        {"FullyCharged", Value(state.fullyCharged)},
        {"ExternalChargeCapable", Value(state.charging)},
        {"AdapterDetails", Value(std::move(adapter))},
        {"BatteryInstalled", Value(true)},
        {"built-in", Value(true)},
    };
}

} // namespace frameworks
