/*
 * Keeps unsaved changes as one complete dictionary per domain in pending_. The first set on a
 * domain copies the file's values there, and reads of that domain then come from this copy until
 * synchronize serializes it, drops it and replaces the file. While nothing waits for a domain, a
 * read parses its file again. The CFPreferences functions at the end unbox their arguments and go
 * through the shared service.
 */
#include "platform/foundation/preferences_service.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/replace_file.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace platform {
namespace {

// Far above any tweak's preferences, which hold a few KiB: a file larger is read as none.
constexpr std::uintmax_t largestPreferencesFile = 16 * 1024 * 1024;

// The values the file holds now; none for a file that cannot be read as a dictionary.
foundation::Dictionary readDomain(std::string_view domain) {
    // The name goes into the path unchecked, so callers must have passed it through isDomain, as
    // values and setValue do.
    std::string hostPath =
        Environment::current().hostPath(PreferencesService::devicePathOf(domain));
    std::optional<std::string> bytes;
    // A link, a folder or a file over the limit raises here (FileTooLarge is a runtime_error too)
    // and reads as an empty domain; a missing file is the empty optional tested below.
    try {
        bytes = readFileAtName(hostPath, largestPreferencesFile);
    } catch (const std::runtime_error&) {
        return {};
    }
    if (!bytes) return {};
    std::optional<foundation::Value> root =
        foundation::parsePropertyList(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    if (!root || !root->dictionary()) return {};
    return *root->dictionary();
}

} // namespace

PreferencesService& PreferencesService::shared() {
    static PreferencesService service;
    return service;
}

bool PreferencesService::isDomain(std::string_view domain) {
    auto alphanumeric = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    constexpr std::size_t longest = 255;
    // The empty test must come first, since front() needs a character. "com.example.tweak" passes;
    // "../x" fails on its first character and "a/b" on its slash, so a domain cannot leave the
    // folder.
    return !domain.empty() && domain.size() <= longest && alphanumeric(domain.front()) &&
           std::all_of(domain.begin(), domain.end(),
                       [&](char c) { return alphanumeric(c) || c == '.' || c == '-' || c == '_'; });
}

std::string PreferencesService::devicePathOf(std::string_view domain) {
    return stringByAppendingPathComponent(NSHomeDirectory(),
                                          "Library/Preferences/" + std::string(domain) + ".plist");
}

foundation::Dictionary PreferencesService::values(std::string_view domain) const {
    if (!isDomain(domain)) return {};
    // The waiting copy already holds the file's values, so nothing is merged; a change made to the
    // file after the copy was taken does not show.
    auto waiting = pending_.find(domain);
    return waiting != pending_.end() ? waiting->second : readDomain(domain);
}

foundation::Value PreferencesService::value(std::string_view domain, std::string_view key) const {
    foundation::Dictionary all = values(domain);
    auto found = all.find(key);
    return found == all.end() ? foundation::Value() : found->second;
}

bool PreferencesService::setValue(std::string_view domain, std::string_view key,
                                  foundation::Value value) {
    if (!isDomain(domain)) return false;
    auto waiting = pending_.find(domain);
    // Starting from the file's values keeps the keys not set here: with a = 1 and b = 2 in the
    // file, setting b to 3 leaves a = 1, b = 3 to be written. Removing an absent key still makes
    // the domain wait.
    if (waiting == pending_.end())
        waiting = pending_.emplace(std::string(domain), readDomain(domain)).first;
    if (value.isNone())
        waiting->second.erase(std::string(key));
    else
        waiting->second.insert_or_assign(std::string(key), std::move(value));
    return true;
}

std::optional<std::string> PreferencesService::synchronize(std::string_view domain) {
    auto waiting = pending_.find(domain);
    // No isDomain test is needed: setValue alone adds entries and refuses other names, so such a
    // name finds nothing here.
    if (waiting == pending_.end()) return std::nullopt;
    // Serialized before the erase, which ends the life of the dictionary `waiting` points to.
    std::vector<std::uint8_t> bytes = foundation::serializePropertyList(
        foundation::Value(waiting->second), foundation::PlistFormat::Binary);
    pending_.erase(waiting);
    try {
        replaceFile(Environment::current().hostPath(devicePathOf(domain)),
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return std::nullopt;
}

} // namespace platform

objc::Id CFPreferencesCopyAppValue(objc::Id key, objc::Id applicationID) {
    foundation::Value value = platform::PreferencesService::shared().value(
        foundation::unbox(applicationID).textOr(""), foundation::unbox(key).textOr(""));
    return value.isNone() ? objc::Id() : foundation::box(std::move(value));
}

void CFPreferencesSetAppValue(objc::Id key, objc::Id value, objc::Id applicationID) {
    platform::PreferencesService::shared().setValue(foundation::unbox(applicationID).textOr(""),
                                                    foundation::unbox(key).textOr(""),
                                                    foundation::unbox(value));
}

bool CFPreferencesAppSynchronize(objc::Id applicationID) {
    // An empty optional means success, so this is also true when nothing waited; the error's text
    // is dropped.
    return !platform::PreferencesService::shared().synchronize(
        foundation::unbox(applicationID).textOr(""));
}
