/*
 * Turns the lines about system services into control requests for SpringBoard. Most parse
 * functions check their words, pick a control's name and its JSON arguments, and leave the sending
 * to the action that control() returns. Named buttons and gestures come from one table, which
 * feeds both the parser of press and its usage line. The switch command differs: its identifier
 * can be checked only against a device, so its action asks SpringBoard for the known switches
 * before it changes one.
 */
#include "sim/script/system_commands.h"

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/word_shapes.h"
#include "sim/words.h"

#include <string>
#include <string_view>

namespace sim {
namespace {

using Words = std::vector<std::string>;

// One word from a fixed list, or a usage error.
const std::string& choice(const Words& words, std::initializer_list<const char*> choices,
                          const ScriptCommand& command) {
    // A wrong number of words and a word off the list end in the same usage error. The result is a
    // reference into the caller's words, so it must not outlive them.
    if (words.size() == 1)
        for (const char* allowed : choices)
            if (words[0] == allowed) return words[0];
    throw command.usageError();
}

CommandAction control(std::string name, nlohmann::json arguments = nlohmann::json::object()) {
    return controlling(Device::springBoard, std::move(name), std::move(arguments));
}

} // namespace

CommandAction parseLowPower(const ScriptCommand& command, const Words& words) {
    std::optional<bool> on = words.size() == 1 ? flagWord(words[0]) : std::nullopt;
    if (!on) throw command.usageError();
    return control("lowpower", {{"on", *on}});
}

CommandAction parseBrightness(const ScriptCommand& command, const Words& words) {
    if (words.size() != 1) throw command.usageError();
    // A minus sign only before a zero: -0 is the least brightness as 0 is.
    std::string_view word = words[0];
    bool negative = word.starts_with('-');
    if (negative) word.remove_prefix(1);
    // Puts a zero before a leading point, so .5 is read as 0.5 and -.0, its sign already gone, as
    // 0.0.
    std::string digits = word.starts_with('.') ? "0" + std::string(word) : std::string(word);
    std::optional<double> value = decimalOf(digits);
    // The sign was cut off above, so it has to be weighed again here: -0 gives 0 and passes, while
    // -0.2 gives 0.2 and would pass as a valid brightness without the last test. The message shows
    // the word as it was typed.
    if (!value || *value > 1 || (negative && *value != 0))
        throw ScriptError("brightness takes a value from 0 to 1 such as 0.5, not " + words[0]);
    return control("brightness", {{"value", *value}});
}

// Locking and unlocking send the same control and differ in the value of locked.
CommandAction parseLock(const ScriptCommand& command, const Words& words) {
    if (!words.empty()) throw command.usageError();
    return control("lock", {{"locked", true}});
}

CommandAction parseUnlock(const ScriptCommand& command, const Words& words) {
    if (!words.empty()) throw command.usageError();
    return control("lock", {{"locked", false}});
}

CommandAction parseAlert(const ScriptCommand& command, const Words& words) {
    return control("alert", {{"item", choice(words, {"lowpower", "other"}, command)}});
}

CommandAction parsePresent(const ScriptCommand& command, const Words& words) {
    // Called for its check alone; with one word allowed, there is nothing to pass on.
    choice(words, {"lowpower"}, command);
    return control("present");
}

CommandAction parseBanner(const ScriptCommand& command, const Words& words) {
    return control("banner",
                   {{"kind", choice(words, {"none", "app", "bulletin", "modal"}, command)}});
}

namespace {

// What a press of each named button or gesture sends SpringBoard.
struct Press {
    const char* name;
    const char* control;
    // A function rather than a value, so the JSON is built when a press is parsed and not for the
    // whole table at start.
    nlohmann::json (*arguments)();
};

const Press presses[] = {
    {"home", "button",
     [] {
         return nlohmann::json{{"selector", "_handleMenuButtonEvent"}};
     }},
    {"home-hold", "button",
     [] {
         return nlohmann::json{{"selector", "_menuButtonWasHeld"}};
     }},
    {"home-double", "button",
     [] {
         return nlohmann::json{{"selector", "handleMenuDoubleTap"}};
     }},
    {"simulated-lock", "button",
     [] {
         return nlohmann::json{{"selector", "_simulateLockButtonPress"}};
     }},
    {"simulated-home", "button",
     [] {
         return nlohmann::json{{"selector", "_simulateHomeButtonPress"}};
     }},
    {"notification-centre", "notification-centre",
     [] {
         return nlohmann::json{{"open", true}};
     }},
    {"notification-centre-close", "notification-centre",
     [] {
         return nlohmann::json{{"open", false}};
     }},
};

} // namespace

CommandAction parsePullDown(const ScriptCommand& command, const Words& words) {
    if (!words.empty()) throw command.usageError();
    return control("pulldown");
}

CommandAction parseDismiss(const ScriptCommand& command, const Words& words) {
    if (!words.empty()) throw command.usageError();
    return control("dismiss");
}

std::string pressUsage() {
    std::string usage = "press";
    // The loop variable must be a reference, because the first row is known by its address: it
    // gets a space and the others a bar, as in "press home|home-hold|home-double".
    for (const Press& press : presses)
        usage += std::string(&press == presses ? " " : "|") + press.name;
    return usage;
}

CommandAction parsePress(const ScriptCommand& command, const Words& words) {
    if (words.size() == 1)
        for (const Press& press : presses)
            if (words[0] == press.name) return control(press.control, press.arguments());
    throw command.usageError();
}

CommandAction parseSwitch(const ScriptCommand& command, const Words& words) {
    if (words.size() != 2) throw command.usageError();
    std::optional<bool> on = flagWord(words[1]);
    if (!on) throw ScriptError("switch takes on or off after its identifier, not " + words[1]);
    return [id = words[0], on = *on](Device& device) -> std::optional<nlohmann::json> {
        // Runs with the line, not at parsing, so it sees the switches the device has at that
        // moment. An unknown identifier raises an error that lists the known ones, and no control
        // is sent.
        nlohmann::json switches =
            device.query(Device::springBoard, requests::Inspect{"system"}).at("switches");
        if (!switches.contains(id)) {
            std::string known;
            for (const auto& [identifier, state] : switches.items())
                known += (known.empty() ? "" : ", ") + identifier;
            throw ScriptError("the device has no switch " + id + " (" + known + ")");
        }
        device.control(Device::springBoard, "switch", {{"id", id}, {"on", on}});
        return std::nullopt;
    };
}

} // namespace sim
