#pragma once

// A preferences file as a script builds it: `prefs KEY=VALUE`, `prefs-delete KEY`, `prefs-raw FILE`
// and `prefs-format xml|binary`. Orlet's is the one its settings pane would write; `domain=ID`
// names another, such as another tweak's.

#include "platform/foundation/plist.h"
#include "platform/foundation/value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sim {

class Preferences final {
public:
    static constexpr const char* orletDomain = "com.brennix.OrletPrefs";
    static constexpr const char* devicePath =
        "/var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist";
    // The file of a domain, in the user's preferences folder.
    static std::string devicePathOf(const std::string& domain);
    // A domain names one file of that folder: letters, digits, '.', '-' and '_', starting with a
    // letter or digit.
    static bool isDomain(std::string_view domain);

    // A time of day, stored as a date on the device's date in its zone when the file is written.
    struct TimeOfDay {
        int hour;
        int minute;
        bool operator==(const TimeOfDay&) const = default;
    };
    using Entry = std::variant<foundation::Value, TimeOfDay>;

    // A script's text as a preference: true/false a boolean, a decimal integer an integer, HH:MM
    // a time of day, [a,b] an array of texts, anything else a text.
    static Entry parseEntry(std::string_view text);

    void set(const std::string& key, std::string_view text);
    void erase(const std::string& key);
    // The file's bytes as they are; a later set or erase starts from the dictionary they hold.
    void setRaw(std::vector<std::uint8_t> bytes);
    void setFormat(foundation::PlistFormat format) { format_ = format; }

    // Whether a script asked for a file at all (a device with none has no preferences file).
    bool present() const { return present_; }
    // The file, its times of day taken on the device's date (2017-01-09) in `timeZone`.
    std::vector<std::uint8_t> bytes(const std::string& timeZone) const;

private:
    void leaveRaw();

    std::map<std::string, Entry> entries_;
    std::optional<std::vector<std::uint8_t>> raw_;
    foundation::PlistFormat format_ = foundation::PlistFormat::Xml;
    bool present_ = false;
};

} // namespace sim
