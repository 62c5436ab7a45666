/*
 * Turns a line of the device script into an effect on a device. A line is split into words, the
 * first word picks a row of the command table, the row's phase is checked against the device's
 * state, and the row's parser turns the other words into an action, which is then run. Parsers see
 * no device, so bad words are refused before anything changes; only the action touches it. Most
 * failures reach the caller as ScriptError, and an action answers JSON only where there is
 * something to print.
 */
#include "sim/script/script_commands.h"

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/host_files.h"
#include "sim/script/expectation.h"
#include "sim/script/longlook_commands.h"
#include "sim/script/screen_picture.h"
#include "sim/script/script_queries.h"
#include "sim/script/settings_commands.h"
#include "sim/script/setup_commands.h"
#include "sim/script/system_commands.h"
#include "sim/script/touch_commands.h"
#include "sim/word_shapes.h"
#include "sim/words.h"

#include <filesystem>

namespace sim {
namespace {

using Words = std::vector<std::string>;

// Refuses a bad identifier while the line is read, so device.launch gets only a name of the right
// length and shape.
CommandAction parseLaunch(const ScriptCommand& command, const Words& words) {
    expectCount(words, 1, command);
    constexpr std::size_t longestBundle = 255;
    // Tested before the shape so that an overlong word is reported by its size and not quoted
    // whole. 255 bytes pass, 256 do not.
    if (words[0].size() > longestBundle)
        throw ScriptError("launch takes a bundle identifier of at most " +
                          std::to_string(longestBundle) + " characters, not one of " +
                          std::to_string(words[0].size()));
    if (!isBundleIdentifier(words[0]))
        throw ScriptError("launch takes a bundle identifier such as com.apple.mobilesms, not " +
                          words[0]);
    // The bundle is copied into the closure, since `words` is gone by the time the action runs.
    return [bundle = words[0]](Device& device) -> std::optional<nlohmann::json> {
        device.launch(bundle);
        return std::nullopt;
    };
}

// Takes the kind of notification, its name and, for a distributed one, KEY=VALUE entries; the
// whole posting is built here and the action only sends it.
CommandAction parsePost(const ScriptCommand& command, const Words& words) {
    if (words.size() < 2 || (words[0] != "darwin" && words[0] != "distributed"))
        throw command.usageError();
    // A separate test, so that `post darwin NAME a=b` is told why the extra word is wrong and not
    // just shown the usage.
    if (words[0] == "darwin" && words.size() != 2)
        throw ScriptError("a Darwin notification carries no information (usage: " + command.usage +
                          ")");
    // The empty Value stands for no information; it stays in place for a Darwin posting and for a
    // distributed one without entries.
    platform::Posting posting{words[0], words[1], foundation::Value()};
    if (words[0] == "distributed") {
        foundation::Dictionary info;
        for (auto word = words.begin() + 2; word != words.end(); ++word) {
            auto [key, value] = keyValue(*word, command);
            // A key given twice keeps its last value: `a=1 a=2` posts a as 2. Values go out as
            // texts, so that 2 is not a number.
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
    // Without a point, find gives npos and min turns it into the text's length, so the whole text
    // becomes the seconds and the fraction is "0".
    std::size_t point = std::min(text.find('.'), text.size());
    std::string whole = text.substr(0, point);
    std::string fraction = point < text.size() ? text.substr(point + 1) : "0";
    auto digits = [](const std::string& part) {
        // At most nine digits keeps the sum below within 64 bits: the largest wait,
        // 999999999.999999999 seconds, is just under 10^18 nanoseconds. The digits-only test also
        // means stoll below cannot meet a sign, a space or an empty text.
        return !part.empty() && part.size() <= 9 &&
               part.find_first_not_of("0123456789") == std::string::npos;
    };
    // Both sides of a point need digits, so `2.` and `.5` are refused, as is `1.2.3`, whose
    // fraction would be "2.3".
    if (!digits(whole) || !digits(fraction))
        throw ScriptError("wait takes seconds such as 2 or 0.3 (at most 9 digits either side of "
                          "the point), not " +
                          text);
    // Padding on the right makes the fraction a count of nanoseconds: "3" becomes "300000000", and
    // "05" becomes "050000000". So 0.3 gives 300000000 and 1.05 gives 1050000000.
    fraction.resize(9, '0');
    return std::stoll(whole) * 1000000000LL + std::stoll(fraction);
}

// Fixes the length of the wait in nanoseconds while reading, so the action has no text left to
// fail on.
CommandAction parseWait(const ScriptCommand& command, const Words& words) {
    expectCount(words, 1, command);
    std::int64_t nanoseconds = nanosecondsOf(words[0]);
    return [nanoseconds](Device& device) -> std::optional<nlohmann::json> {
        device.wait(nanoseconds);
        return std::nullopt;
    };
}

CommandAction parseClock(const ScriptCommand& command, const Words& words) {
    expectCount(words, 1, command);
    // None here means the word is no time of day; otherwise the pair holds the hour, then the
    // minute.
    std::optional<std::pair<int, int>> time = timeOfDay(words[0]);
    if (!time)
        throw ScriptError("clock takes a time of day such as 09:41 or 22:00, not " + words[0]);
    // Captures two plain numbers, so the action does not depend on the local optional.
    return [hour = time->first,
            minute = time->second](Device& device) -> std::optional<nlohmann::json> {
        device.setClock(hour, minute);
        return std::nullopt;
    };
}

// Takes no words and sends the control directly, without an arguments object.
CommandAction parseActivator(const ScriptCommand& command, const Words& words) {
    expectCount(words, 0, command);
    return [](Device& device) -> std::optional<nlohmann::json> {
        device.control(Device::springBoard, "activator");
        return std::nullopt;
    };
}

// The file is named from the current folder, and written by SpringBoard, which draws the screen.
CommandAction parseScreenshot(const ScriptCommand& command, const Words& words) {
    expectCount(words, 1, command);
    // An empty name would fail the extension test as well, but with a message that ends in
    // nothing; this one says what is needed.
    if (words[0].empty()) throw ScriptError("screenshot takes the name of a file");
    // The comparison is exact: `shot.PNG` is refused, and so is a file named just `.png`, which
    // has no extension to the library.
    if (std::filesystem::path(words[0]).extension() != ".png")
        throw ScriptError("screenshot writes a PNG file: name it FILE.png, not " + words[0]);
    return [file = words[0]](Device& device) -> std::optional<nlohmann::json> {
        // writableRegularFile is called in the action and not in the parser, so the host file is
        // looked at only when the line runs, after the phase check. The answer below gives the
        // name as the script wrote it, not the path used for writing.
        nlohmann::json size = drawScreen(device, writableRegularFile(file));
        return nlohmann::json{
            {"screenshot",
             {{"file", file}, {"width", size.at("width")}, {"height", size.at("height")}}}};
    };
}

// The file is named from the current folder, as a screenshot's is, and written at `record stop`.
CommandAction parseRecord(const ScriptCommand& command, const Words& words) {
    // Handles both forms of the command. `record stop` is matched first and alone answers an
    // object, the description stopRecording returns; `record start` answers nothing.
    if (words.size() == 1 && words[0] == "stop")
        return [](Device& device) -> std::optional<nlohmann::json> {
            return nlohmann::json{{"record", device.stopRecording()}};
        };
    // Also catches `record stop` with a word after it and `record start` without a file, as the
    // stop form above takes exactly one word.
    if (words.size() < 2 || words.size() > 3 || words[0] != "start") throw command.usageError();
    const std::string& file = words[1];
    if (std::filesystem::path(file).extension() != ".webp")
        throw ScriptError("record writes an animated WebP file: name it FILE.webp, not " + file);
    constexpr int fastest = 60;
    int fps = 10;
    if (words.size() == 3) {
        auto [key, value] = keyValue(words[2], command);
        std::optional<std::int64_t> given = wholeNumberOf(value);
        // The range is tested on the 64-bit number, before the cast to int below, so a huge value
        // is refused and not cut down. fps=1 and fps=60 pass; fps=0 and fps=61 do not.
        if (key != "fps" || !given || *given < 1 || *given > fastest)
            throw ScriptError("record start takes fps=N, frames a second of virtual time from 1 "
                              "to " +
                              std::to_string(fastest) + ", not " + words[2]);
        fps = static_cast<int>(*given);
    }
    return [file, fps](Device& device) -> std::optional<nlohmann::json> {
        // The host path is worked out as recording starts, so an error from writableRegularFile
        // stops the script at this line and not at `record stop`. The name as written goes along
        // beside it.
        device.startRecording(file, writableRegularFile(file).string(), fps);
        return std::nullopt;
    };
}

// The query is read in full before the device is involved, so a malformed one is refused without
// asking the device anything. The action can answer an object, which is what makes `show` print.
CommandAction parseShow(const ScriptCommand&, const Words& words) {
    QueryRequest request = parseQuery(words);
    return [request](Device& device) -> std::optional<nlohmann::json> {
        return answerQuery(device, request);
    };
}

// Two commands share this name. A first word `screen` compares pictures, and anything else is a
// query with a path, an operator and a value; so a query could not itself be called `screen` here.
CommandAction parseExpect(const ScriptCommand&, const Words& words) {
    if (!words.empty() && words.front() == "screen") {
        // The word `screen` is dropped, so ScreenExpectation sees the file name first.
        ScreenExpectation expectation =
            ScreenExpectation::parse(Words(words.begin() + 1, words.end()));
        return [expectation](Device& device) -> std::optional<nlohmann::json> {
            expectation.check(device);
            return std::nullopt;
        };
    }
    Expectation expectation = Expectation::parse(words);
    // The expectation is copied into the action and supplies the query as well as the test. The
    // action answers none after check returns, so a mismatch can stop the script only if check
    // raises.
    return [expectation](Device& device) -> std::optional<nlohmann::json> {
        expectation.check(answerQuery(device, expectation.query()));
        return std::nullopt;
    };
}

} // namespace

// The single list of what a script may say: lookup, phase checks and the suggestion for a misspelt
// name all read it, so a new command needs a row here and a parser. The phase in a row is what
// execute enforces; the parser is not told whether the device is booted.
const std::vector<ScriptCommand>& scriptCommands() {
    // Built at the first call and never changed afterwards, so pointers to its rows stay valid
    // until the program ends. findScriptCommand hands out such pointers.
    static const std::vector<ScriptCommand> commands = {
        {"device",
         "device [profile=NAME] [ios=X.Y[.Z]] [model=ID] [screen=WxH] [idiom=phone|pad] [tz=ZONE] "
         "[lacks=CLASS,…] [adds=CLASS,…] [seed=N] [battery=host] [power-supply=DIR] "
         "[battery-status=FILE] [battery-registry=FILE]",
         "chooses the device: a named profile, then fields that override it; lacks= removes "
         "platform classes; adds= gives it empty classes of those names (SBAwayController of old "
         "systems); seed= seeds its UUIDs (1 unless told); battery=host takes the machine's own "
         "battery from "
         "/sys/class/power_supply, or from the folder power-supply= names; battery-status= "
         "starts it from a phone's battery status dictionary (XML, binary or text property "
         "list), which SpringBoard then receives as it is, and battery-registry= from the "
         "registry text of a phone's charger, which the registry tool then prints (FILE "
         "relative to the script; later battery lines change only what they name)",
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
        {"install", "install colorbanners|orlet|none|FILE.deb",
         "installs a package as dpkg does, beside the packages installed and in place of one of "
         "its name (an upgrade), its maintainer scripts recorded and never run; FILE.deb "
         "(relative to the script): that package; colorbanners: the ColorBanners tweak's "
         "stand-in (com.fennick.colorbanners: ColorBanners.dylib, filtered into SpringBoard), "
         "whose preferences are domain=com.fennick.colorbanners; none: the device without the "
         "built package (com.brennix.orlet), which it has otherwise; orlet: the built package "
         "again",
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
        {"settings", "settings [open NAME|close]",
         "the user opens the Settings app (com.apple.Preferences, launched when it is not "
         "running) on its list: the system's rows and the panes installed packages add; open "
         "NAME opens that pane, close puts the app away",
         CommandPhase::Event, &parseSettings},
        {"respring", "respring",
         "restarts SpringBoard: its plug-ins are injected and start again with the preferences "
         "as they are now (enabled included); other processes go on",
         CommandPhase::Event, &parseRespring},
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
         "changes the battery (level 0 to 100; current, max, design and cycles 0 to 65535; "
         "amperage and temperature, in hundredths of a degree Celsius, -32768 to 32767; each key "
         "sets only its figure) and sends SpringBoard its battery status; before boot, the battery "
         "it "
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
         "screen, another app's bulletin banner on screen, or a modal banner on screen; each "
         "leaves after 5 seconds unless dismissed first",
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
        {"record", "record start FILE.webp [fps=N] | record stop",
         "records the screen as the user sees it between the two lines, a frame every 1/N s of "
         "virtual time (10 a second unless told, at most 60), into an animated WebP that "
         "record stop writes (lossless; a frame like the one before lengthens that one) and "
         "describes; at most 60 s and 2000 frames (FILE relative to the current folder)",
         CommandPhase::Event, &parseRecord},
        {"tap", "tap TARGET [in=BUNDLE-ID]",
         "taps a view (its identifier) or a screen point (X,Y), hit-tested like a finger: a "
         "button's touch-up-inside actions or the nearest tap gesture run",
         CommandPhase::Event, &parseTap},
        {"pan", "pan TARGET X,Y… [hold] [in=BUNDLE-ID]",
         "drags the pan gesture of TARGET through points in its parent view's coordinates: began "
         "at the first, changed at each, ended at the last; hold keeps the finger down for the "
         "next pan",
         CommandPhase::Event, &parsePan},
        {"drag", "drag X,Y X,Y… [in=BUNDLE-ID]",
         "drags a finger across the screen through points in screen points: the slider under the "
         "first point follows it and is let go, or else the nearest pan gesture is dragged; on "
         "nothing that reacts, nothing happens",
         CommandPhase::Event, &parseDrag},
        {"slide", "slide TARGET V… [release] [in=BUNDLE-ID]",
         "moves a slider to each value with the finger on it (a value change each); release "
         "lifts the finger and sends one more change",
         CommandPhase::Event, &parseSlide},
        {"type", "type TARGET TEXT [in=BUNDLE-ID]",
         "types TEXT into a text field (or the one field a view such as a settings cell holds) "
         "in place of what it held, and ends the edit as the return key does",
         CommandPhase::Event, &parseType},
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
        {"expect",
         "expect QUERY PATH OP VALUE | expect screen FILE.png [tolerance=N] "
         "[region=X,Y,W,H]",
         "checks a query: PATH such as hooks[0].class or log.length, OP one of == != < >, VALUE "
         "JSON or a text; or compares the screen with a saved picture pixel by pixel, allowing "
         "N in a channel within the region (pixels), writing FILE.actual.png and FILE.diff.png "
         "beside it when they differ",
         CommandPhase::Anytime, &parseExpect},
    };
    return commands;
}

// Compares whole names, case included, so `Tap` is not `tap`. The pointer belongs to the table and
// must not be deleted; null means no such command.
const ScriptCommand* findScriptCommand(std::string_view name) {
    for (const ScriptCommand& command : scriptCommands())
        if (command.name == name) return &command;
    return nullptr;
}

// Runs one command from words to settled device. The checks go from general to particular, and the
// first that fails decides the message: device shut down, name unknown, wrong phase, bad words.
// The action runs only when all of them pass.
std::optional<nlohmann::json> execute(Device& device, const Words& words) {
    // Tested before anything else, so a line without words does nothing even on a device that has
    // shut down, and front() below has a word to read.
    if (words.empty()) return std::nullopt;
    // A DeviceFailure and not a ScriptError, because the state of the device is at fault here and
    // not the line.
    if (device.hasShutDown()) throw DeviceFailure("the device has shut down");
    const ScriptCommand* command = findScriptCommand(words.front());
    if (!command) throw ScriptError(unknownCommand(words.front()));
    // The phase is checked before the words are parsed, so `tap` with bad words on a device not
    // yet booted is told to boot first. Anytime commands pass both tests.
    if (command->phase == CommandPhase::Setup && device.booted())
        throw ScriptError(words.front() + " is a setup command: it must come before boot");
    if (command->phase == CommandPhase::Event && !device.booted())
        throw ScriptError(words.front() + " needs a booted device: boot first");
    CommandAction action;
    try {
        // The parser gets the words without the command's name, and its own row for the usage
        // text. ScriptError is caught first and passed on as it is, so its message does not gain
        // the prefix that the general handler adds.
        action = command->parse(*command, Words(words.begin() + 1, words.end()));
    } catch (const ScriptError&) {
        throw;
    } catch (const std::exception& error) {
        // Reading the words touches nothing of the device: whatever fails there is the line's.
        throw ScriptError(words.front() + ": a word it cannot take (" + error.what() + ")");
    }
    std::optional<nlohmann::json> answer;
    try {
        // Only a Refusal is turned into a ScriptError here; other exceptions from the action leave
        // unchanged, so a caller can tell a device that failed from one that declined.
        answer = action(device);
    } catch (const Refusal& refusal) {
        // What the device will not do is a bad line of the script, in the device's words.
        throw ScriptError(refusal.what());
    }
    // Reached only when the action succeeded. The answer was taken before this call, so it shows
    // the device as the action found it, not as it is once settled.
    device.settle();
    return answer;
}

// Splits the line outside the handlers of the other overload, so an error from splitWords reaches
// the caller as raised.
std::optional<nlohmann::json> execute(Device& device, std::string_view line) {
    return execute(device, splitWords(line));
}

// For callers that need an answer: it turns a missing one into a ScriptError. Any command that
// answers an object will do, so `screenshot` and `record stop` pass as well as `show`.
nlohmann::json query(Device& device, std::string_view line) {
    // The command runs in full before its answer is looked at. `wait 1` therefore moves the clock
    // and is then reported as no query; what it did to the device stays done.
    std::optional<nlohmann::json> answer = execute(device, line);
    if (!answer) throw ScriptError(std::string(line) + " is no query");
    return std::move(*answer);
}

// Builds the message only and raises nothing; execute wraps it in a ScriptError.
std::string unknownCommand(std::string_view name) {
    std::vector<std::string> names;
    // Names are collected from the table at each call, so a new row can be suggested without a
    // change here.
    for (const ScriptCommand& command : scriptCommands())
        names.push_back(command.name);
    std::string message = "unknown command " + std::string(name);
    // Without a near enough name, the message ends after the unknown word.
    if (std::optional<std::string> meant = nearestWord(name, names))
        message += " (did you mean " + *meant + "?)";
    return message;
}

} // namespace sim
