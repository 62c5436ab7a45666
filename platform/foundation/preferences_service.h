#pragma once

// The platform's preferences service (CFPreferences): each domain is one property list in the
// user's preferences folder, "~/Library/Preferences/DOMAIN.plist". A value read comes from the
// file as it is now; a file that is missing, unreadable, a link, no property list or of another
// root kind reads as a domain without values and stays as it is until something is set. A value
// set waits in this process until the domain is synchronized, which replaces the whole file, in
// the binary form, through the one writer that never follows a link: a reader sees the old file
// or the new one, never half of either.

#include "CoreFoundation/CoreFoundation.h"
#include "platform/foundation/value.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class PreferencesService final {
public:
    static PreferencesService& shared();

    // Whether `domain` names one file of the preferences folder: letters, digits, '.', '-' and
    // '_', starting with a letter or digit. The service reads and writes no other.
    static bool isDomain(std::string_view domain);
    // "/var/mobile/Library/Preferences/DOMAIN.plist" (under the user's home), as a device path.
    static std::string devicePathOf(std::string_view domain);

    // The value of `key`, none when the domain has none (or is no domain).
    foundation::Value value(std::string_view domain, std::string_view key) const;
    // Every value of the domain, as the file holds it with what waits to be written.
    foundation::Dictionary values(std::string_view domain) const;
    // Sets `key` (none removes it) until the domain is synchronized. Answers false, changing
    // nothing, for a name that is no domain.
    bool setValue(std::string_view domain, std::string_view key, foundation::Value value);
    // Writes what waits for the domain; answers what went wrong, none when the file is in place
    // or nothing waited.
    std::optional<std::string> synchronize(std::string_view domain);

    // Forgets what waits (a fresh process).
    void reset() { pending_.clear(); }

private:
    std::map<std::string, foundation::Dictionary, std::less<>> pending_;
};

} // namespace platform
