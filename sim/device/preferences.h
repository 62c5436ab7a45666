#pragma once

// The user's preferences files as a script changes them: `prefs KEY=VALUE`, `prefs-delete KEY`,
// `prefs-raw FILE` and `prefs-format xml|binary`. Orlet's is the one its settings pane writes;
// `domain=ID` names another, such as another tweak's.
//
// A domain's file on the device is the truth. Each line reads the file as it is at that moment,
// after whatever the Settings app or a tweak wrote, changes only the keys it names and writes the
// file back whole through the device's one writer; a line for one domain never touches another's
// file. A file that is no longer a file (a link, a folder) or no longer a dictionary is refused
// and left as it is: a script line never silently replaces what someone else wrote.

#include "platform/foundation/plist.h"
#include "platform/foundation/value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sim {

class DeviceRoot;

class Preferences final {
public:
    static constexpr const char* orletDomain = "com.brennix.OrletPrefs";
    static constexpr const char* devicePath =
        "/var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist";
    // The largest preferences file a line reads back; a larger one is refused unread.
    static constexpr std::uintmax_t fileLimit = 16 * 1024 * 1024;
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

    explicit Preferences(const DeviceRoot& root) : root_(root) {}

    // Each (key, text) pair set in the domain's file, its times of day taken on the device's date
    // (2017-01-09) in `timeZone`.
    void set(const std::string& domain,
             const std::vector<std::pair<std::string, std::string>>& entries,
             const std::string& timeZone);
    void erase(const std::string& domain, const std::vector<std::string>& keys);
    // The file's bytes as they are, whatever they hold.
    void setRaw(const std::string& domain, const std::vector<std::uint8_t>& bytes);
    // The format the domain's file is written in from now on; a file there that holds a dictionary
    // is rewritten in it at once. Without one, a file keeps the format it has (XML when new).
    void setFormat(const std::string& domain, foundation::PlistFormat format);
    // The device's zone changed: a time of day a line set, still in its file as the line wrote it,
    // is written again as that time of day in the new zone.
    void followZone(const std::string& timeZone);

private:
    struct File {
        foundation::Dictionary entries;
        foundation::PlistFormat format;
    };
    // What a line set as a time of day, and the date it wrote for it.
    struct WrittenTime {
        TimeOfDay time;
        foundation::Value written;
    };
    struct Domain {
        std::optional<foundation::PlistFormat> format; // as the script chose it
        std::map<std::string, WrittenTime> times;
    };

    // The domain's file as it is now: none when there is no file; raises DeviceRefusal for an entry
    // that is no regular file or bytes that hold no dictionary, when `damagedIsRefused`.
    std::optional<File> read(const std::string& domain, bool damagedIsRefused = true) const;
    void write(const std::string& domain, const File& file) const;

    const DeviceRoot& root_;
    std::map<std::string, Domain> domains_;
};

} // namespace sim
