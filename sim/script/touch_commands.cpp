/*
 * Turns touch lines into actions that send a control to one process of the device. touchWords()
 * takes the optional words off the end, and each parser checks the rest and builds the JSON
 * arguments. touchingTarget() puts off the choice of process until the line runs, because the
 * views and windows on screen may have changed by then. touchedProcess() makes that choice and
 * touching() sends the control, raising any error in the answer. `rotate` skips this path and goes
 * straight to SpringBoard.
 */
#include "sim/script/touch_commands.h"

#include "sim/device/device.h"
#include "sim/errors.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sim {
namespace {

using Words = std::vector<std::string>;

// strtod stops at the first character it cannot use, so "12px" is refused by comparing end with
// the end of the text. It also accepts "inf" and "nan", which the finite test refuses.
double number(const std::string& text, const std::string& usage) {
    // strtod sets errno on a range error such as "1e999" but never clears it, so an older value
    // would look like a failure.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE ||
        !std::isfinite(value))
        throw ScriptError("expected a number, found " + text + " (usage: " + usage + ")");
    return value;
}

// Splits at the first comma: "10,20" becomes the array [10, 20], while "1,2,3" leaves "2,3" as the
// second number and is refused.
nlohmann::json point(const std::string& text, const std::string& usage) {
    std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        throw ScriptError("expected X,Y, found " + text + " (usage: " + usage + ")");
    return {number(text.substr(0, comma), usage), number(text.substr(comma + 1), usage)};
}

// The words of a touch: its target, what follows, the optional final flag and in=BUNDLE-ID.
struct TouchWords {
    std::string process = Device::springBoard;
    bool named = false; // in= was given
    std::string target;
    Words rest;
    bool flag = false;
};

// Works on its own copy, taking words off the end in a fixed order: in= must be last and the flag
// just before it. In `pan ID 1,2 hold in=X` both are found; with the two swapped, they stay in the
// rest and fail as points.
TouchWords touchWords(Words words, const char* flag, const std::string& usage) {
    TouchWords touch;
    if (!words.empty() && words.back().rfind("in=", 0) == 0) {
        touch.process = words.back().substr(3);
        touch.named = true;
        if (touch.process.empty()) throw ScriptError("in= needs a value");
        words.pop_back();
    }
    // The flag is null for commands that have none, and the last word then stays an ordinary word.
    if (flag && !words.empty() && words.back() == flag) {
        touch.flag = true;
        words.pop_back();
    }
    if (words.empty()) throw ScriptError("usage: " + usage);
    touch.target = words.front();
    touch.rest.assign(words.begin() + 1, words.end());
    // A comma marks the target as a screen point. The result is dropped: the call only makes bad
    // coordinates fail at parsing.
    if (touch.target.find(',') != std::string::npos) point(touch.target, usage);
    return touch;
}

} // namespace

// Expects a failed control to answer with an object holding "error", whose text becomes the
// script's error. Any other answer counts as success.
CommandAction touching(std::string process, std::string control, nlohmann::json arguments) {
    return [process, control, arguments](Device& device) -> std::optional<nlohmann::json> {
        nlohmann::json answer = device.control(process, control, arguments);
        if (answer.is_object() && answer.contains("error"))
            throw ScriptError(answer.at("error").get<std::string>());
        return std::nullopt;
    };
}

namespace {

// Whether a process has a view of that identifier.
bool hasView(Device& device, const std::string& process, const std::string& identifier) {
    // A missing "view" and a null one both mean that the process has no such view.
    return !device.control(process, "view", {{"id", identifier}})
                .value("view", nlohmann::json())
                .is_null();
}

// The process a touch of the script goes to: the one in= names; for an identifier without it,
// SpringBoard when it has that view, else the front process that has it (an app such as
// Settings); for a screen point, the front one with a window under the finger (other processes'
// windows are in front of SpringBoard's).
std::string touchedProcess(Device& device, const TouchWords& touch) {
    if (touch.named) return touch.process;
    std::vector<ProcessInfo> processes = device.processes();
    if (touch.target.find(',') == std::string::npos) {
        // With fewer than two processes there is nothing to choose between, which also spares the
        // query.
        if (processes.size() < 2 || hasView(device, touch.process, touch.target))
            return touch.process;
        // Walks from the end of the list, so the later process wins when two have the view.
        // SpringBoard is skipped because it was asked first.
        for (auto process = processes.rbegin(); process != processes.rend(); ++process)
            if (process->bundle != Device::springBoard &&
                hasView(device, process->bundle, touch.target))
                return process->bundle;
        // No process has the view, so the touch goes to SpringBoard and any error it answers with
        // reaches the script.
        return touch.process;
    }
    // The usage text can be empty because touchWords has already accepted this point.
    nlohmann::json at = point(touch.target, "");
    for (auto process = processes.rbegin(); process != processes.rend(); ++process)
        if (process->bundle != Device::springBoard &&
            device.control(process->bundle, "hit", {{"point", at}}).value("hit", false))
            return process->bundle;
    return touch.process;
}

// Builds the touching() action inside the run and calls it at once, since the process it needs is
// known only then.
CommandAction touchingTarget(TouchWords touch, std::string control, nlohmann::json arguments) {
    return [touch, control, arguments](Device& device) -> std::optional<nlohmann::json> {
        return touching(touchedProcess(device, touch), control, arguments)(device);
    };
}

} // namespace

CommandAction parseTap(const ScriptCommand& command, const Words& words) {
    TouchWords touch = touchWords(words, nullptr, command.usage);
    if (!touch.rest.empty()) throw command.usageError();
    return touchingTarget(touch, "tap", {{"target", touch.target}});
}

// At least one point must follow the target. All are checked here, so a bad one stops the line
// before the touch begins.
CommandAction parsePan(const ScriptCommand& command, const Words& words) {
    TouchWords touch = touchWords(words, "hold", command.usage);
    if (touch.rest.empty()) throw command.usageError();
    nlohmann::json points = nlohmann::json::array();
    for (const std::string& word : touch.rest)
        points.push_back(point(word, command.usage));
    return touchingTarget(touch, "pan",
                          {{"target", touch.target}, {"points", points}, {"hold", touch.flag}});
}

// Values or the release flag may be absent, but not both: `slide ID release` sends an empty list
// of values with release set.
CommandAction parseSlide(const ScriptCommand& command, const Words& words) {
    TouchWords touch = touchWords(words, "release", command.usage);
    if (touch.rest.empty() && !touch.flag) throw command.usageError();
    nlohmann::json values = nlohmann::json::array();
    for (const std::string& word : touch.rest) {
        double value = number(word, command.usage);
        // number() accepts any finite double, so a value such as 1e39, beyond the largest float of
        // about 3.4e38, has to be refused here.
        if (std::fabs(value) > std::numeric_limits<float>::max())
            throw ScriptError("value " + word + " is out of range");
        values.push_back(value);
    }
    return touchingTarget(touch, "slide",
                          {{"target", touch.target}, {"values", values}, {"release", touch.flag}});
}

CommandAction parseType(const ScriptCommand& command, const Words& words) {
    TouchWords touch = touchWords(words, nullptr, command.usage);
    // The text must be a single word, which is why the message asks for quotes.
    if (touch.rest.size() != 1)
        throw ScriptError("usage: " + command.usage + " (quote a text of several words)");
    return touchingTarget(touch, "type", {{"target", touch.target}, {"text", touch.rest[0]}});
}

CommandAction parseDrag(const ScriptCommand& command, const Words& words) {
    TouchWords touch = touchWords(words, nullptr, command.usage);
    if (touch.rest.empty() || touch.target.find(',') == std::string::npos)
        throw command.usageError();
    // The target is itself the first point, so it must hold a comma and is not sent separately:
    // `drag 10,20 30,40` sends [[10, 20], [30, 40]].
    nlohmann::json points = nlohmann::json::array({point(touch.target, command.usage)});
    for (const std::string& word : touch.rest)
        points.push_back(point(word, command.usage));
    return touchingTarget(touch, "drag", {{"points", points}});
}

// Reads a whole decimal number and refuses trailing characters, as in "4x". Which orientations
// exist is not checked here.
CommandAction parseRotate(const ScriptCommand& command, const Words& words) {
    if (words.size() != 1) throw command.usageError();
    errno = 0;
    char* end = nullptr;
    long orientation = std::strtol(words[0].c_str(), &end, 10);
    if (words[0].empty() || *end != '\0' || errno == ERANGE)
        throw ScriptError("expected an orientation number, found " + words[0]);
    return [orientation](Device& device) -> std::optional<nlohmann::json> {
        device.control(Device::springBoard, "rotate", {{"orientation", orientation}});
        return std::nullopt;
    };
}

} // namespace sim
