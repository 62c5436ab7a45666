/*
 * Turns the words of each set-up line into an action that changes the device later. A parse
 * function checks its words at once, raises ScriptError for a bad one, and returns a lambda that
 * holds what it read; the device changes when that lambda is called with it. Device lines gather
 * their words in a ProfileChange, preferences lines first pass through prefsWords to split off the
 * domain, and battery lines become a BatteryChange. Preferences also depend on the profile, whose
 * time zone they are handed, so a device line must run before the prefs lines that count on its
 * zone.
 */
#include "sim/script/setup_commands.h"

#include "platform/foundation/date.h"
#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/host_files.h"
#include "sim/ipc/profiles.h"
#include "sim/word_shapes.h"
#include "sim/words.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <map>

namespace sim {
namespace {

using Words = std::vector<std::string>;

// Far above any settings file, which holds a few kilobytes.

std::vector<std::string> commaList(const std::string& text) {
    // Empty items are kept: "A,,B" gives A, an empty item and B, and "A," gives A and an empty
    // item, because start may equal the size for one last pass. An empty text gives an empty list.
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

std::vector<std::string> classList(const char* option, const std::string& text) {
    std::vector<std::string> names = commaList(text);
    for (const std::string& name : names)
        if (!isClassName(name))
            throw ScriptError(std::string(option) +
                              "= takes class names separated by commas, not " + text);
    return names;
}

// What a `device` line makes of the profile: `profile=` first, whatever its place, then the
// fields that override it.
struct ProfileChange {
    // Replaces the whole profile, so what an earlier device line changed is lost unless this line
    // sets it again.
    std::optional<platform::Profile> base;
    // Without a profile, a known model brings its system and screen, which other fields override.
    std::optional<platform::Profile> model;
    std::optional<std::string> systemVersion, machine, idiom, timeZone;
    std::optional<std::pair<double, double>> screen; // width and height in points
    // An empty list is a value and clears the profile's own; an unset one leaves it alone.
    std::optional<std::vector<std::string>> lacking, adding;
    std::optional<std::uint64_t> seed;
    // The battery is no field of the profile: battery=host reads the machine's own, from
    // power-supply=DIR when given.
    std::optional<std::string> powerSupply;
    // battery-status=FILE or battery-registry=FILE: a real phone's battery, saved from it.
    std::optional<std::pair<SavedBattery::Form, std::string>> savedBattery;

    // Works from the widest change to the narrowest, and this order decides which one wins. With
    // model=M ios=9.3.5 the model's system is written first and 9.3.5 then replaces it; the other
    // way round the ios= word would be lost.
    void applyTo(platform::Profile& profile) const {
        if (base) profile = *base;
        // The machine's name is not copied here, because the model= word also sets machine,
        // written below.
        if (model) {
            profile.systemVersion = model->systemVersion;
            profile.screenWidth = model->screenWidth;
            profile.screenHeight = model->screenHeight;
            profile.idiom = model->idiom;
        }
        if (systemVersion) profile.systemVersion = *systemVersion;
        if (machine) profile.machine = *machine;
        if (screen) std::tie(profile.screenWidth, profile.screenHeight) = *screen;
        if (idiom) profile.idiom = *idiom;
        if (timeZone) profile.timeZone = *timeZone;
        if (lacking) profile.lacking = *lacking;
        if (adding) profile.adding = *adding;
        if (seed) profile.seed = *seed;
    }
};

// Each field of the profile a `device` word sets, read into the change.
using FieldReader = void (*)(const std::string& value, ProfileChange& change);
// The words left once profileChangeOf has taken out profile= and the battery ones. A new word
// needs a row here, a field in ProfileChange and a step in applyTo. Each reader checks its value
// before storing it.
const std::map<std::string, FieldReader> profileFields = {
    {"ios",
     [](const std::string& v, ProfileChange& c) {
         if (!isVersion(v)) throw ScriptError("ios= takes a version such as 9.3.5, not " + v);
         c.systemVersion = v;
     }},
    {"model",
     [](const std::string& v, ProfileChange& c) {
         if (!isModel(v)) throw ScriptError("model= takes a model such as iPhone6,2, not " + v);
         // Stores the name alone; the system, screen and idiom come from the lookup in
         // profileChangeOf. A well-formed model that the lookup does not find is still accepted.
         c.machine = v;
     }},
    {"screen",
     [](const std::string& v, ProfileChange& c) {
         // 320x568 splits at index 3 into 320 and 568. Without an x the height must stay unset:
         // npos + 1 wraps to 0, so the whole text would be read again and 320 would pass as
         // 320x320.
         std::size_t x = v.find('x');
         std::optional<double> width = decimalOf(std::string_view(v).substr(0, x));
         std::optional<double> height =
             x == std::string::npos ? std::nullopt : decimalOf(std::string_view(v).substr(x + 1));
         if (!width || !height || *width <= 0 || *height <= 0)
             throw ScriptError("screen= takes WIDTHxHEIGHT in points such as 320x568, not " + v);
         // What a screenshot can draw: 16384 pixels a side, at the largest scale of 3.
         constexpr double largestSide = 4096;
         // Both limits are included. 0.5x568 passes the check for positive sides above and is
         // refused here.
         if (*width < 1 || *height < 1 || *width > largestSide || *height > largestSide)
             throw ScriptError("screen= takes sides from 1 to 4096 points (what a screenshot "
                               "can draw), not " +
                               v);
         c.screen = {*width, *height};
     }},
    {"idiom",
     [](const std::string& v, ProfileChange& c) {
         if (v != "phone" && v != "pad") throw ScriptError("idiom= takes phone or pad, not " + v);
         c.idiom = v;
     }},
    {"tz",
     [](const std::string& v, ProfileChange& c) {
         if (!foundation::NSTimeZone::isKnownName(v))
             throw ScriptError("tz= takes a zone such as UTC or Europe/Paris, not " + v);
         c.timeZone = v;
     }},
    {"lacks", [](const std::string& v, ProfileChange& c) { c.lacking = classList("lacks", v); }},
    {"adds", [](const std::string& v, ProfileChange& c) { c.adding = classList("adds", v); }},
    {"seed",
     [](const std::string& v, ProfileChange& c) {
         std::uint64_t seed = 0;
         // from_chars stops at the first character that is no digit, so the end is compared too:
         // 7x stops after the 7 and is refused. A leading sign is refused as well, and a number
         // past 64 bits is reported as an error instead of wrapping.
         auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), seed);
         if (v.empty() || error != std::errc() || end != v.data() + v.size())
             throw ScriptError("seed= takes a whole number from 0 to 18446744073709551615 "
                               "such as 7, not " +
                               v);
         c.seed = seed;
     }},
};

// Reads all the words into a map first, so that their order on the line does not matter and
// repeats are caught. Words with a rule of their own are then erased as they are used, and the
// rest go through profileFields.
ProfileChange profileChangeOf(const ScriptCommand& command, const Words& words) {
    std::map<std::string, std::string> options;
    for (const std::string& word : words) {
        auto [key, value] = keyValue(word, command);
        if (!options.emplace(key, value).second) throw ScriptError(key + "= is given twice");
    }
    ProfileChange change;
    if (auto named = options.find("profile"); named != options.end()) {
        change.base = findProfile(named->second);
        if (!change.base) throw ScriptError("unknown profile " + named->second);
        options.erase(named);
    }
    // A named profile brings its own system and screen, so the lookup is skipped beside one. The
    // word stays in the map on purpose: the loop at the end reads it into machine, and profile=P
    // model=M therefore means P with another machine name.
    if (auto model = options.find("model"); !change.base && model != options.end())
        change.model = findProfileOfMachine(model->second);
    if (auto source = options.find("battery"); source != options.end()) {
        if (source->second != "host")
            throw ScriptError("battery= takes host (the machine's own battery), not " +
                              source->second);
        // The folder where Linux lists its power supplies. This step must come before the next
        // one, or battery=host would overwrite the folder that power-supply= names.
        change.powerSupply = "/sys/class/power_supply";
        options.erase(source);
    }
    if (auto folder = options.find("power-supply"); folder != options.end()) {
        if (folder->second.empty()) throw ScriptError("power-supply= takes a folder");
        change.powerSupply = folder->second;
        options.erase(folder);
    }
    // Both forms share one field, so naming both is caught on the second turn, when savedBattery
    // is already set. The test of powerSupply relies on the two blocks above having run.
    for (auto [key, form] : {std::pair{"battery-status", SavedBattery::Form::Status},
                             std::pair{"battery-registry", SavedBattery::Form::Registry}}) {
        auto file = options.find(key);
        if (file == options.end()) continue;
        if (file->second.empty()) throw ScriptError(std::string(key) + "= takes a file");
        if (change.powerSupply || change.savedBattery)
            throw ScriptError("the battery comes from one place: choose one of battery=, "
                              "power-supply=, battery-status= and battery-registry=");
        change.savedBattery = {form, file->second};
        options.erase(file);
    }
    // The map yields the keys in sorted order, which makes no difference because each reader
    // writes a different field of the change.
    for (const auto& [key, value] : options) {
        auto field = profileFields.find(key);
        if (field == profileFields.end())
            throw ScriptError("device takes no " + key + "= (" + command.usage + ")");
        field->second(value, change);
    }
    return change;
}

// The words of a preferences command with its `domain=ID` taken out: Orlet's file without one.
struct PrefsWords {
    std::string domain = Preferences::orletDomain;
    Words rest;
};

// Finds domain= at any place and keeps the other words in their order: a=1 domain=ID b=2 leaves
// a=1 and b=2. A word that starts with domain= is thus never read as a preference key.
PrefsWords prefsWords(const Words& words) {
    PrefsWords prefs;
    bool named = false;
    for (const std::string& word : words) {
        if (word.rfind("domain=", 0) != 0) {
            prefs.rest.push_back(word);
            continue;
        }
        if (named) throw ScriptError("domain= is given twice");
        named = true;
        prefs.domain = word.substr(7);
        if (!Preferences::isDomain(prefs.domain))
            throw ScriptError("domain= takes a preferences domain such as "
                              "com.fennick.colorbanners, not " +
                              prefs.domain);
    }
    return prefs;
}

bool yesOrNo(std::string_view key, std::string_view value) {
    if (std::optional<bool> flag = flagWord(value)) return *flag;
    throw ScriptError("battery: " + std::string(key) + "=" + std::string(value) +
                      " is not yes or no");
}

// Both limits are included: for level, 100 is taken and 101 refused. The caller relies on this
// check when it narrows the level to 32 bits.
std::int64_t figure(std::string_view key, std::string_view value, std::int64_t minimum,
                    std::int64_t maximum) {
    auto number = wholeNumberOf(value);
    if (!number || *number < minimum || *number > maximum)
        throw ScriptError("battery: " + std::string(key) + "=" + std::string(value) +
                          " is not a whole number from " + std::to_string(minimum) + " to " +
                          std::to_string(maximum));
    return *number;
}

// The figures a gauge reports, each in a register of 16 bits: capacities and cycles unsigned,
// the current (negative while discharging) and the temperature signed.
struct NumberSetting {
    std::string_view key;
    std::optional<std::int64_t> BatteryChange::*field;
    std::int64_t minimum;
    std::int64_t maximum;
};

// The ends of 16 bits: 65535 is 2^16 - 1, and the signed range runs from -2^15 to 2^15 - 1.
constexpr std::int64_t unsignedMost = 65535, signedLeast = -32768, signedMost = 32767;
// The level is handled apart because it has its own range and a narrower type. A new row must also
// be added to the list of keys in the error text of batteryChangeOf, which is written by hand.
constexpr NumberSetting numberSettings[] = {
    {"current", &BatteryChange::currentCapacity, 0, unsignedMost},
    {"max", &BatteryChange::maxCapacity, 0, unsignedMost},
    {"design", &BatteryChange::designCapacity, 0, unsignedMost},
    {"amperage", &BatteryChange::amperage, signedLeast, signedMost},
    {"temperature", &BatteryChange::temperature, signedLeast, signedMost},
    {"cycles", &BatteryChange::cycles, 0, unsignedMost},
};

} // namespace

BatteryChange batteryChangeOf(const Words& words) {
    BatteryChange change;
    for (const std::string& word : words) {
        std::size_t equals = word.find('=');
        if (equals == std::string::npos)
            throw ScriptError("battery: '" + word + "' is not KEY=VALUE");
        // Key and value are views into word, so they must not be kept beyond this turn of the
        // loop. The split is at the first equals sign.
        std::string_view key = std::string_view(word).substr(0, equals);
        std::string_view value = std::string_view(word).substr(equals + 1);
        if (key == "level") {
            change.level = static_cast<std::int32_t>(figure(key, value, 0, 100));
        } else if (key == "charging") {
            change.charging = yesOrNo(key, value);
        } else if (key == "full") {
            change.fullyCharged = yesOrNo(key, value);
        } else {
            auto setting = std::find_if(std::begin(numberSettings), std::end(numberSettings),
                                        [&](const NumberSetting& row) { return row.key == key; });
            if (setting == std::end(numberSettings))
                throw ScriptError("battery: unknown setting '" + std::string(key) +
                                  "' (level, charging, full, current, max, design, amperage, "
                                  "temperature, cycles)");
            change.*(setting->field) = figure(key, value, setting->minimum, setting->maximum);
        }
    }
    return change;
}

// The words are read in the capture itself, so a bad one raises its error while the line is
// parsed, before the device is touched.
CommandAction parseDevice(const ScriptCommand& command, const Words& words) {
    return [change =
                profileChangeOf(command, words)](Device& device) -> std::optional<nlohmann::json> {
        change.applyTo(device.profile());
        // profileChangeOf refuses a line that sets both battery sources, so at most one of these
        // two calls is made.
        if (change.powerSupply) device.useHostBattery(*change.powerSupply);
        if (change.savedBattery)
            device.useSavedBattery(change.savedBattery->first, change.savedBattery->second);
        // Comes after applyTo, since it passes on the zone the profile ends up with, whether or
        // not this line gave a tz= word.
        device.preferences().followZone(device.profile().timeZone);
        return std::nullopt;
    };
}

// Entries keep their order on the line, and repeated keys are all passed on. The zone is read when
// the action runs, so the device lines run before it decide which one is used.
CommandAction parsePrefs(const ScriptCommand& command, const Words& words) {
    PrefsWords prefs = prefsWords(words);
    if (prefs.rest.empty()) throw command.usageError();
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& word : prefs.rest)
        entries.push_back(keyValue(word, command));
    return [domain = prefs.domain, entries](Device& device) -> std::optional<nlohmann::json> {
        device.preferences().set(domain, entries, device.profile().timeZone);
        return std::nullopt;
    };
}

// The remaining words are bare keys here, not KEY=VALUE. A domain with no keys is a usage error,
// not an order to delete the whole domain.
CommandAction parsePrefsDelete(const ScriptCommand& command, const Words& words) {
    PrefsWords prefs = prefsWords(words);
    if (prefs.rest.empty()) throw command.usageError();
    return [prefs](Device& device) -> std::optional<nlohmann::json> {
        device.preferences().erase(prefs.domain, prefs.rest);
        return std::nullopt;
    };
}

CommandAction parsePrefsRaw(const ScriptCommand& command, const Words& words) {
    PrefsWords prefs = prefsWords(words);
    expectCount(prefs.rest, 1, command);
    if (prefs.rest[0].empty()) throw ScriptError("prefs-raw takes the name of a file");
    return [domain = prefs.domain,
            file = prefs.rest[0]](Device& device) -> std::optional<nlohmann::json> {
        // With the script folder /scripts, a.plist becomes /scripts/a.plist, while an absolute
        // path stays as given. Without a script folder a relative path counts from the working
        // directory. The file is read at the run, so its content at that moment is used.
        std::filesystem::path path(file);
        if (path.is_relative() && !device.options().scriptFolder.empty())
            path = std::filesystem::path(device.options().scriptFolder) / path;
        device.preferences().setRaw(domain, readRegularFile(path, Preferences::fileLimit));
        return std::nullopt;
    };
}

CommandAction parsePrefsFormat(const ScriptCommand& command, const Words& words) {
    PrefsWords prefs = prefsWords(words);
    expectCount(prefs.rest, 1, command);
    const std::string& chosen = prefs.rest[0];
    if (chosen != "xml" && chosen != "binary")
        throw ScriptError("prefs-format takes xml or binary, not " + chosen);
    auto format = chosen == "xml" ? foundation::PlistFormat::Xml : foundation::PlistFormat::Binary;
    return [domain = prefs.domain, format](Device& device) -> std::optional<nlohmann::json> {
        device.preferences().setFormat(domain, format);
        return std::nullopt;
    };
}

// A package file is recognised by its .deb ending alone, and whether it exists is not looked at
// while parsing. The lambda takes a copy of the word, since what is a reference into words, which
// may be gone by the run.
CommandAction parseInstall(const ScriptCommand& command, const Words& words) {
    expectCount(words, 1, command);
    const std::string& what = words[0];
    if (what != "colorbanners" && what != "orlet" && what != "none" && !what.ends_with(".deb"))
        throw ScriptError("install takes colorbanners, orlet, none or a FILE.deb, not " + what);
    return [what](Device& device) -> std::optional<nlohmann::json> {
        if (what == "colorbanners")
            device.installColorBanners();
        else if (what == "orlet")
            device.installBuiltPackage();
        else if (what == "none")
            device.installNoPackage();
        else
            device.installPackage(what);
        return std::nullopt;
    };
}

CommandAction parseUninstall(const ScriptCommand& command, const Words& words) {
    expectCount(words, 1, command);
    return [package = words[0]](Device& device) -> std::optional<nlohmann::json> {
        device.uninstallPackage(package);
        return std::nullopt;
    };
}

CommandAction parseRemove(const ScriptCommand& command, const Words& words) {
    expectCount(words, 1, command);
    return [path = words[0]](Device& device) -> std::optional<nlohmann::json> {
        device.remove(path);
        return std::nullopt;
    };
}

CommandAction parseBoot(const ScriptCommand& command, const Words& words) {
    expectCount(words, 0, command);
    return [](Device& device) -> std::optional<nlohmann::json> {
        device.boot();
        return std::nullopt;
    };
}

// The command goes unused because batteryChangeOf writes its own error texts, each starting with
// the command's name.
CommandAction parseBattery(const ScriptCommand&, const Words& words) {
    return [change = batteryChangeOf(words)](Device& device) -> std::optional<nlohmann::json> {
        device.changeBattery(change);
        return std::nullopt;
    };
}

} // namespace sim
