#include "sim/script/script_commands.h"

#include "platform/foundation/date.h"
#include "sim/device/battery_model.h"
#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/host_files.h"
#include "sim/ipc/profiles.h"
#include "sim/script/expectation.h"
#include "sim/script/longlook_commands.h"
#include "sim/script/script_queries.h"
#include "sim/script/system_commands.h"
#include "sim/script/touch_commands.h"
#include "sim/word_shapes.h"
#include "sim/words.h"

#include <charconv>
#include <filesystem>
#include <map>

namespace sim {
namespace {

using Words = std::vector<std::string>;

// Far above any settings file, which holds a few kilobytes.
constexpr std::uintmax_t rawPreferencesLimit = 16 * 1024 * 1024;

void expectCount(const Words& words, std::size_t count, const std::string& usage) {
    if (words.size() != count) throw ScriptError("usage: " + usage);
}

std::pair<std::string, std::string> keyValue(const std::string& word, const std::string& usage) {
    std::size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0)
        throw ScriptError("expected KEY=VALUE, found " + word + " (usage: " + usage + ")");
    return {word.substr(0, equals), word.substr(equals + 1)};
}

std::vector<std::string> commaList(const std::string& text) {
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

// device: `profile=` first, whatever its place, then the options that override its fields.
CommandAction parseDevice(const Words& words) {
    const std::string usage = "device [profile=NAME] [ios=X.Y[.Z]] [model=ID] [screen=WxH] "
                              "[idiom=phone|pad] [tz=ZONE] [lacks=CLASS,…] [adds=CLASS,…] "
                              "[seed=N] [battery=host] [power-supply=DIR]";
    std::map<std::string, std::string> options;
    for (const std::string& word : words) {
        auto [key, value] = keyValue(word, usage);
        if (!options.emplace(key, value).second) throw ScriptError(key + "= is given twice");
    }
    std::optional<platform::Profile> base;
    using Check = void (*)(const std::string& value, platform::Profile& profile);
    static const std::map<std::string, Check> fields = {
        {"ios",
         [](const std::string& v, platform::Profile& p) {
             if (!isVersion(v)) throw ScriptError("ios= takes a version such as 9.3.5, not " + v);
             p.systemVersion = v;
         }},
        {"model",
         [](const std::string& v, platform::Profile& p) {
             if (!isModel(v)) throw ScriptError("model= takes a model such as iPhone6,2, not " + v);
             p.machine = v;
         }},
        {"screen",
         [](const std::string& v, platform::Profile& p) {
             std::size_t x = v.find('x');
             std::optional<double> width = decimalOf(std::string_view(v).substr(0, x));
             std::optional<double> height = x == std::string::npos
                                                ? std::nullopt
                                                : decimalOf(std::string_view(v).substr(x + 1));
             if (!width || !height || *width <= 0 || *height <= 0)
                 throw ScriptError("screen= takes WIDTHxHEIGHT in points such as 320x568, not " +
                                   v);
             p.screenWidth = *width;
             p.screenHeight = *height;
         }},
        {"idiom",
         [](const std::string& v, platform::Profile& p) {
             if (v != "phone" && v != "pad")
                 throw ScriptError("idiom= takes phone or pad, not " + v);
             p.idiom = v;
         }},
        {"tz",
         [](const std::string& v, platform::Profile& p) {
             if (!foundation::NSTimeZone::isKnownName(v))
                 throw ScriptError("tz= takes a zone such as UTC or Europe/Paris, not " + v);
             p.timeZone = v;
         }},
        {"lacks",
         [](const std::string& v, platform::Profile& p) { p.lacking = classList("lacks", v); }},
        {"adds",
         [](const std::string& v, platform::Profile& p) { p.adding = classList("adds", v); }},
        {"seed",
         [](const std::string& v, platform::Profile& p) {
             std::uint64_t seed = 0;
             auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), seed);
             if (v.empty() || error != std::errc() || end != v.data() + v.size())
                 throw ScriptError("seed= takes a whole number from 0 to 18446744073709551615 "
                                   "such as 7, not " +
                                   v);
             p.seed = seed;
         }},
    };
    if (auto named = options.find("profile"); named != options.end()) {
        base = findProfile(named->second);
        if (!base) throw ScriptError("unknown profile " + named->second);
        options.erase(named);
    }
    // Without a profile, a known model brings its system and screen, which other options override.
    std::optional<platform::Profile> modelProfile;
    if (auto model = options.find("model"); !base && model != options.end())
        modelProfile = findProfileOfMachine(model->second);
    // The battery is no field of the profile: battery=host reads the machine's own, from
    // power-supply=DIR when given.
    std::optional<std::string> powerSupply;
    if (auto source = options.find("battery"); source != options.end()) {
        if (source->second != "host")
            throw ScriptError("battery= takes host (the machine's own battery), not " +
                              source->second);
        powerSupply = "/sys/class/power_supply";
        options.erase(source);
    }
    if (auto folder = options.find("power-supply"); folder != options.end()) {
        if (folder->second.empty()) throw ScriptError("power-supply= takes a folder");
        powerSupply = folder->second;
        options.erase(folder);
    }
    // Checked now against a scratch profile, so that a bad option stops the line before it runs.
    platform::Profile scratch;
    for (const auto& [key, value] : options) {
        auto field = fields.find(key);
        if (field == fields.end())
            throw ScriptError("device takes no " + key + "= (" + usage + ")");
        field->second(value, scratch);
    }
    return [base, modelProfile, options,
            powerSupply](Device& device) -> std::optional<nlohmann::json> {
        if (base) device.profile() = *base;
        if (modelProfile) {
            device.profile().systemVersion = modelProfile->systemVersion;
            device.profile().screenWidth = modelProfile->screenWidth;
            device.profile().screenHeight = modelProfile->screenHeight;
            device.profile().idiom = modelProfile->idiom;
        }
        for (const auto& [key, value] : options)
            fields.at(key)(value, device.profile());
        if (powerSupply) device.useHostBattery(*powerSupply);
        device.writePreferences(); // its times of day follow the zone
        return std::nullopt;
    };
}

// The words of a preferences command with its `domain=ID` taken out: Orlet's file without one.
struct PrefsWords {
    std::string domain = Preferences::orletDomain;
    Words rest;
};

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

CommandAction parsePrefs(const Words& words) {
    const std::string usage = "prefs KEY=VALUE… [domain=ID]";
    PrefsWords prefs = prefsWords(words);
    if (prefs.rest.empty()) throw ScriptError("usage: " + usage);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& word : prefs.rest)
        entries.push_back(keyValue(word, usage));
    return [domain = prefs.domain, entries](Device& device) -> std::optional<nlohmann::json> {
        for (const auto& [key, value] : entries)
            device.preferences(domain).set(key, value);
        device.writePreferences();
        return std::nullopt;
    };
}

CommandAction parsePrefsDelete(const Words& words) {
    PrefsWords prefs = prefsWords(words);
    if (prefs.rest.empty()) throw ScriptError("usage: prefs-delete KEY… [domain=ID]");
    return [prefs](Device& device) -> std::optional<nlohmann::json> {
        for (const std::string& key : prefs.rest)
            device.preferences(prefs.domain).erase(key);
        device.writePreferences();
        return std::nullopt;
    };
}

CommandAction parsePrefsRaw(const Words& words) {
    PrefsWords prefs = prefsWords(words);
    expectCount(prefs.rest, 1, "prefs-raw FILE [domain=ID]");
    if (prefs.rest[0].empty()) throw ScriptError("prefs-raw takes the name of a file");
    return [domain = prefs.domain,
            file = prefs.rest[0]](Device& device) -> std::optional<nlohmann::json> {
        std::filesystem::path path(file);
        if (path.is_relative() && !device.options().scriptFolder.empty())
            path = std::filesystem::path(device.options().scriptFolder) / path;
        device.preferences(domain).setRaw(readRegularFile(path, rawPreferencesLimit));
        device.writePreferences();
        return std::nullopt;
    };
}

CommandAction parsePrefsFormat(const Words& words) {
    PrefsWords prefs = prefsWords(words);
    expectCount(prefs.rest, 1, "prefs-format xml|binary [domain=ID]");
    const std::string& chosen = prefs.rest[0];
    if (chosen != "xml" && chosen != "binary")
        throw ScriptError("prefs-format takes xml or binary, not " + chosen);
    auto format = chosen == "xml" ? foundation::PlistFormat::Xml : foundation::PlistFormat::Binary;
    return [domain = prefs.domain, format](Device& device) -> std::optional<nlohmann::json> {
        device.preferences(domain).setFormat(format);
        device.writePreferences();
        return std::nullopt;
    };
}

CommandAction parseInstall(const Words& words) {
    expectCount(words, 1, "install colorbanners|none|FILE.deb");
    const std::string& what = words[0];
    if (what != "colorbanners" && what != "none" && !what.ends_with(".deb"))
        throw ScriptError("install takes colorbanners, none or a FILE.deb, not " + what);
    return [what](Device& device) -> std::optional<nlohmann::json> {
        if (what == "colorbanners")
            device.installColorBanners();
        else if (what == "none")
            device.installNoPackage();
        else
            device.installPackage(what);
        return std::nullopt;
    };
}

CommandAction parseUninstall(const Words& words) {
    expectCount(words, 1, "uninstall PACKAGE");
    return [package = words[0]](Device& device) -> std::optional<nlohmann::json> {
        device.uninstallPackage(package);
        return std::nullopt;
    };
}

CommandAction parseRemove(const Words& words) {
    expectCount(words, 1, "remove PATH");
    return [path = words[0]](Device& device) -> std::optional<nlohmann::json> {
        device.remove(path);
        return std::nullopt;
    };
}

CommandAction parseBoot(const Words& words) {
    expectCount(words, 0, "boot");
    return [](Device& device) -> std::optional<nlohmann::json> {
        device.boot();
        return std::nullopt;
    };
}

CommandAction parseLaunch(const Words& words) {
    expectCount(words, 1, "launch BUNDLE-ID");
    constexpr std::size_t longestBundle = 255;
    if (words[0].size() > longestBundle)
        throw ScriptError("launch takes a bundle identifier of at most " +
                          std::to_string(longestBundle) + " characters, not one of " +
                          std::to_string(words[0].size()));
    if (!isBundleIdentifier(words[0]))
        throw ScriptError("launch takes a bundle identifier such as com.apple.mobilesms, not " +
                          words[0]);
    return [bundle = words[0]](Device& device) -> std::optional<nlohmann::json> {
        device.launch(bundle);
        return std::nullopt;
    };
}

CommandAction parsePost(const Words& words) {
    const std::string usage = "post darwin NAME | post distributed NAME [KEY=VALUE…]";
    if (words.size() < 2 || (words[0] != "darwin" && words[0] != "distributed"))
        throw ScriptError("usage: " + usage);
    if (words[0] == "darwin" && words.size() != 2)
        throw ScriptError("a Darwin notification carries no information (usage: " + usage + ")");
    platform::Posting posting{words[0], words[1], foundation::Value()};
    if (words[0] == "distributed") {
        foundation::Dictionary info;
        for (auto word = words.begin() + 2; word != words.end(); ++word) {
            auto [key, value] = keyValue(*word, usage);
            info.insert_or_assign(key, foundation::Value(value));
        }
        // Without entries the posting carries no information at all, as a nil dictionary.
        if (!info.empty()) posting.userInfo = foundation::Value(info);
    }
    return [posting](Device& device) -> std::optional<nlohmann::json> {
        device.post(posting);
        return std::nullopt;
    };
}

// Seconds as written, to whole nanoseconds without going through binary fractions.
std::int64_t nanosecondsOf(const std::string& text) {
    std::size_t point = std::min(text.find('.'), text.size());
    std::string whole = text.substr(0, point);
    std::string fraction = point < text.size() ? text.substr(point + 1) : "0";
    auto digits = [](const std::string& part) {
        return !part.empty() && part.size() <= 9 &&
               part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(whole) || !digits(fraction))
        throw ScriptError("wait takes seconds such as 2 or 0.3 (at most 9 digits either side of "
                          "the point), not " +
                          text);
    fraction.resize(9, '0');
    return std::stoll(whole) * 1000000000LL + std::stoll(fraction);
}

CommandAction parseWait(const Words& words) {
    expectCount(words, 1, "wait SECONDS");
    std::int64_t nanoseconds = nanosecondsOf(words[0]);
    return [nanoseconds](Device& device) -> std::optional<nlohmann::json> {
        device.wait(nanoseconds);
        return std::nullopt;
    };
}

CommandAction parseClock(const Words& words) {
    expectCount(words, 1, "clock HH:MM");
    std::optional<std::pair<int, int>> time = timeOfDay(words[0]);
    if (!time)
        throw ScriptError("clock takes a time of day such as 09:41 or 22:00, not " + words[0]);
    return [hour = time->first,
            minute = time->second](Device& device) -> std::optional<nlohmann::json> {
        device.setClock(hour, minute);
        return std::nullopt;
    };
}

CommandAction parseBattery(const Words& words) {
    BatteryModel::forMachine("").change(words); // a bad word stops the line before it runs
    return [words](Device& device) -> std::optional<nlohmann::json> {
        device.changeBattery(words);
        return std::nullopt;
    };
}

CommandAction parseActivator(const Words& words) {
    expectCount(words, 0, "activator");
    return [](Device& device) -> std::optional<nlohmann::json> {
        device.control(Device::springBoard, "activator");
        return std::nullopt;
    };
}

// The file is named from the current folder, and written by SpringBoard, which draws the screen.
CommandAction parseScreenshot(const Words& words) {
    expectCount(words, 1, "screenshot FILE.png");
    if (words[0].empty()) throw ScriptError("screenshot takes the name of a file");
    if (std::filesystem::path(words[0]).extension() != ".png")
        throw ScriptError("screenshot writes a PNG file: name it FILE.png, not " + words[0]);
    return [file = words[0]](Device& device) -> std::optional<nlohmann::json> {
        std::filesystem::path path = writableRegularFile(file);
        // The screen is made of every process's windows, the others' in front of SpringBoard's.
        nlohmann::json above = nlohmann::json::array();
        for (const ProcessInfo& process : device.processes())
            if (process.bundle != Device::springBoard) {
                nlohmann::json shown = device.inspect(process.bundle, "screen");
                for (nlohmann::json& window : shown.at("windows"))
                    above.push_back(std::move(window));
            }
        nlohmann::json size = device.control(Device::springBoard, "screenshot",
                                             {{"path", path.string()}, {"above", above}});
        return nlohmann::json{
            {"screenshot",
             {{"file", file}, {"width", size.at("width")}, {"height", size.at("height")}}}};
    };
}

CommandAction parseShow(const Words& words) {
    QueryRequest request = parseQuery(words);
    return [request](Device& device) -> std::optional<nlohmann::json> {
        return answerQuery(device, request);
    };
}

CommandAction parseExpect(const Words& words) {
    Expectation expectation = Expectation::parse(words);
    return [expectation](Device& device) -> std::optional<nlohmann::json> {
        expectation.check(answerQuery(device, expectation.query()));
        return std::nullopt;
    };
}

} // namespace

const std::vector<ScriptCommand>& scriptCommands() {
    static const std::vector<ScriptCommand> commands = {
        {"device",
         "device [profile=NAME] [ios=X.Y[.Z]] [model=ID] [screen=WxH] [idiom=phone|pad] [tz=ZONE] "
         "[lacks=CLASS,…] [adds=CLASS,…] [seed=N] [battery=host] [power-supply=DIR]",
         "chooses the device: a named profile, then fields that override it; lacks= removes "
         "platform classes; adds= gives it empty classes of those names (SBAwayController of old "
         "systems); seed= seeds its UUIDs (1 unless told); battery=host takes the machine's own "
         "battery from "
         "/sys/class/power_supply, or from the folder power-supply= names",
         CommandPhase::Setup, &parseDevice},
        {"prefs", "prefs KEY=VALUE… [domain=ID]",
         "sets preferences: true/false a boolean, an integer, HH:MM a date on the device's day "
         "(2017-01-09) in its zone, [a,b] an array of texts, anything else a text; Orlet's file "
         "unless domain= names another (such as com.fennick.colorbanners)",
         CommandPhase::Anytime, &parsePrefs},
        {"prefs-delete", "prefs-delete KEY… [domain=ID]", "removes preferences",
         CommandPhase::Anytime, &parsePrefsDelete},
        {"prefs-raw", "prefs-raw FILE [domain=ID]",
         "the file's bytes become the preferences file (FILE relative to the script)",
         CommandPhase::Anytime, &parsePrefsRaw},
        {"prefs-format", "prefs-format xml|binary [domain=ID]",
         "the property-list format the preferences file is written in (xml unless told)",
         CommandPhase::Anytime, &parsePrefsFormat},
        {"install", "install colorbanners|none|FILE.deb",
         "colorbanners: the stand-in of the ColorBanners tweak (ColorBanners.dylib, filtered into "
         "SpringBoard), whose preferences are domain=com.fennick.colorbanners; FILE.deb (relative "
         "to the script): that package, unpacked and recorded as dpkg does, in place of the built "
         "package the device has otherwise; none: the device without the built package",
         CommandPhase::Setup, &parseInstall},
        {"uninstall", "uninstall PACKAGE",
         "removes an installed package (such as com.brennix.orlet): the files it installed and its "
         "record",
         CommandPhase::Setup, &parseUninstall},
        {"remove", "remove PATH", "deletes a file or folder of the device, such as a plug-in",
         CommandPhase::Anytime, &parseRemove},
        {"boot", "boot", "starts the device: SpringBoard with its plug-ins", CommandPhase::Anytime,
         &parseBoot},
        {"launch", "launch BUNDLE-ID", "starts another process, with the plug-ins that filter it",
         CommandPhase::Event, &parseLaunch},
        {"post", "post darwin NAME | post distributed NAME [KEY=VALUE…]",
         "posts a notification to every process (information values as texts)", CommandPhase::Event,
         &parsePost},
        {"clock", "clock HH:MM",
         "sets the device's wall clock to that local time (09:41 on 2017-01-09 unless told); "
         "before boot, the time it starts at",
         CommandPhase::Anytime, &parseClock},
        {"wait", "wait SECONDS", "advances the virtual clock, running what falls due on the way",
         CommandPhase::Event, &parseWait},
        {"battery",
         "battery [level=N] [charging=yes|no] [full=yes|no] [current=mAh] [max=mAh] [design=mAh] "
         "[amperage=mA] [temperature=N] [cycles=N]",
         "changes the battery (temperature in hundredths of a degree Celsius; each key sets only "
         "its figure) and sends SpringBoard its battery status; before boot, the battery it "
         "starts with (full and idle, made for the model, unless told)",
         CommandPhase::Anytime, &parseBattery},
        {"activator", "activator", "fires an Activator event at SpringBoard's listeners",
         CommandPhase::Event, &parseActivator},
        {"lowpower", "lowpower on|off",
         "switches Low Power Mode as the user does in Settings; SpringBoard hears of a change",
         CommandPhase::Event, &parseLowPower},
        {"brightness", "brightness V", "sets the display's brightness (0 to 1) as the user does",
         CommandPhase::Event, &parseBrightness},
        {"lock", "lock", "locks the device: the lock screen comes up", CommandPhase::Event,
         &parseLock},
        {"unlock", "unlock", "unlocks the device; alerts that waited for it are shown",
         CommandPhase::Event, &parseUnlock},
        {"alert", "alert lowpower|other",
         "SpringBoard activates its low-power alert item or another alert item",
         CommandPhase::Event, &parseAlert},
        {"present", "present lowpower", "SpringBoard presents its low-power alert item",
         CommandPhase::Event, &parsePresent},
        {"banner", "banner none|app|bulletin|modal",
         "what SpringBoard's banner controller holds: nothing, another app's plain banner on "
         "screen, another app's bulletin banner on screen, or a modal banner on screen",
         CommandPhase::Event, &parseBanner},
        {"press", pressUsage(),
         "a hardware button sent to SpringBoard through the runtime (home pressed, held or "
         "pressed twice; SpringBoard's simulated lock or home press), or the user pulls "
         "Notification Centre down (it draws its bulletins) or closes it",
         CommandPhase::Event, &parsePress},
        {"switch", "switch ID on|off",
         "turns a system toggle (a switch identifier such as com.a3tweaks.switch.wifi) on or off "
         "as the user does outside Orlet",
         CommandPhase::Event, &parseSwitch},
        {"pulldown", "pulldown",
         "the user pulls the banner on screen down (below iOS 10): it stays, and a bulletin with "
         "a remote view action shows that view under it, from the service's process",
         CommandPhase::Event, &parsePullDown},
        {"dismiss", "dismiss", "the user pushes the banner on screen away, with its panel",
         CommandPhase::Event, &parseDismiss},
        {"screenshot", "screenshot FILE.png",
         "draws the screen as the user sees it now to a PNG file (FILE relative to the current "
         "folder; only a regular file is replaced, whole) and prints its size in pixels",
         CommandPhase::Event, &parseScreenshot},
        {"tap", "tap TARGET [in=BUNDLE-ID]",
         "taps a view (its identifier) or a screen point (X,Y), hit-tested like a finger: a "
         "button's touch-up-inside actions or the nearest tap gesture run",
         CommandPhase::Event, &parseTap},
        {"pan", "pan TARGET X,Y… [hold] [in=BUNDLE-ID]",
         "drags the pan gesture of TARGET through points in its parent view's coordinates: began "
         "at the first, changed at each, ended at the last; hold keeps the finger down for the "
         "next pan",
         CommandPhase::Event, &parsePan},
        {"slide", "slide TARGET V… [release] [in=BUNDLE-ID]",
         "moves a slider to each value with the finger on it (a value change each); release "
         "lifts the finger and sends one more change",
         CommandPhase::Event, &parseSlide},
        {"rotate", "rotate N",
         "turns the interface to orientation N (1 portrait, 2 upside down, 3 landscape right, 4 "
         "landscape left) and tells SpringBoard",
         CommandPhase::Event, &parseRotate},
        {"longlook", "longlook [section=ID title=T message=M]",
         "the user expands the newest bulletin (the banner on screen or the newest in "
         "Notification Centre) into its long look (iOS 10 and later); section= publishes a "
         "bulletin of that section first and expands it",
         CommandPhase::Event, &parseLongLook},
        {"choose", "choose TITLE", "chooses the entry TITLE of the open long look",
         CommandPhase::Event, &parseChoose},
        {"close", "close", "closes the open long look with its close button", CommandPhase::Event,
         &parseClose},
        {"show", "show QUERY [in=BUNDLE-ID]", "prints a query's JSON object on one line",
         CommandPhase::Anytime, &parseShow},
        {"expect", "expect QUERY PATH OP VALUE",
         "checks a query: PATH such as hooks[0].class or log.length, OP one of == != < >, VALUE "
         "JSON or a text",
         CommandPhase::Anytime, &parseExpect},
    };
    return commands;
}

const ScriptCommand* findScriptCommand(std::string_view name) {
    for (const ScriptCommand& command : scriptCommands())
        if (command.name == name) return &command;
    return nullptr;
}

std::string unknownCommand(std::string_view name) {
    std::vector<std::string> names;
    for (const ScriptCommand& command : scriptCommands())
        names.push_back(command.name);
    std::string message = "unknown command " + std::string(name);
    if (std::optional<std::string> meant = nearestWord(name, names))
        message += " (did you mean " + *meant + "?)";
    return message;
}

} // namespace sim
