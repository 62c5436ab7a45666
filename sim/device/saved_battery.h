#pragma once

// A real phone's battery as it was saved from the phone: the battery status dictionary its power
// source reports (a property list in XML, binary or the old text form), or the registry tool's
// text of its charger service. The device starts from it and keeps it as it was, entries it does
// not know and values of unexpected types included: SpringBoard receives the dictionary's own
// entries, and the registry tool prints the saved text. A later `battery` line changes only the
// entries it names.

#include "platform/foundation/value.h"
#include "platform/frameworks/services/battery_state.h"
#include "sim/device/battery_model.h"

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace sim {

class SavedBattery final {
public:
    enum class Form { Status, Registry };

    // Far above a battery's status or its registry entry, which hold a few kilobytes.
    static constexpr std::uintmax_t fileLimit = 1024 * 1024;

    // Reads `file`; raises ScriptError naming it when it cannot be read, and DeviceRefusal when it
    // holds no battery status (no dictionary, or a registry text with no property).
    static SavedBattery read(Form form, const std::filesystem::path& file);
    // A status dictionary or a registry text already in memory; `name` is how errors name it.
    static SavedBattery fromStatus(const std::vector<std::uint8_t>& bytes, const std::string& name);
    static SavedBattery fromRegistry(std::string text, const std::string& name);

    Form form() const { return form_; }
    // The top-level entries: the dictionary's own values, or each registry property's value as
    // the registry prints it (a text).
    const foundation::Dictionary& entries() const { return entries_; }
    // The registry text as the registry tool prints it now; empty for a status dictionary.
    const std::string& registryText() const { return registryText_; }

    // The battery the entries give, each read with the platform's conversions as Orlet reads it:
    // the level from CurrentCapacity of MaxCapacity, the charger from ExternalConnected (or
    // IsCharging), the gauge's figures from the properties Orlet samples.
    frameworks::BatteryState state() const;
    // Sets the entries a `battery` line names, and only those.
    void change(const BatteryChange& change);
    // Writes the dictionary or the registry text into the device at `deviceRoot`.
    void writeInto(const std::filesystem::path& deviceRoot) const;
    // The device path of that file and its bytes.
    std::pair<std::string, std::string> file() const;
    // What `show battery` says of it: the form, the file and every entry.
    nlohmann::json toJson() const;

private:
    SavedBattery(Form form, std::string name) : form_(form), name_(std::move(name)) {}
    // The entry as the platform's conversions see it: a registry value as Orlet's gauge reader
    // hands it on (its first word, without quotes).
    foundation::Value reading(const std::string& key) const;
    void set(const std::string& key, const foundation::Value& value);

    Form form_;
    std::string name_;
    foundation::Dictionary entries_;
    std::string registryText_;
};

} // namespace sim
