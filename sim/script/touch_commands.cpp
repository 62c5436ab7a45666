/*
 * Reads touch lines into requests that a device carries out when the line runs. Most commands go
 * through touchWords, which peels the optional words off the end and leaves a target and the rest;
 * each command then checks how many words remain, converts them and hands a request to touching().
 * Numbers and points are fully checked while parsing, so a bad coordinate is reported before any
 * touch is made. Rotation stands apart: it has no target and goes to SpringBoard as a control.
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

// The most points one drag or pan goes through: more than a finger makes in minutes on the
// screen, and each is a request to the process.
constexpr std::size_t kMostTouchPoints = 10000;

double number(const std::string& text, const std::string& usage) {
    // strtod sets errno on a range error but does not clear it, so an old value must be wiped
    // first. The end must match the text's full length, which refuses 12px, and isfinite refuses
    // the words inf and nan, which strtod accepts.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE ||
        !std::isfinite(value))
        throw ScriptError("expected a number, found " + text + " (usage: " + usage + ")");
    return value;
}

requests::Point point(const std::string& text, const std::string& usage) {
    std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        throw ScriptError("expected X,Y, found " + text + " (usage: " + usage + ")");
    // The split is at the first comma, so 1,2,3 leaves 2,3 as the second number and is refused.
    return {number(text.substr(0, comma), usage), number(text.substr(comma + 1), usage)};
}

// The words of a touch: its target, what follows, the optional final flag and in=BUNDLE-ID.
struct TouchWords {
    std::optional<std::string> process; // in= was given
    requests::Target target;
    Words rest;
    bool flag = false;
};

// A target is X,Y in screen points when it holds a comma, a view's identifier otherwise.
requests::Target target(const std::string& word, const std::string& usage) {
    // The comma alone decides, so an identifier that contains one cannot be used as a target.
    if (word.find(',') == std::string::npos) return requests::Target::view(word);
    return requests::Target::at(point(word, usage), word);
}

// Works from the end, which fixes the order: target, rest, flag, in=. From "10,20 30,40 hold
// in=ID" it takes in=ID, then hold, then 10,20 as the target, leaving 30,40. With in= before hold,
// the in= word would stay in the rest. A null flag means the command has none. The words come by
// value because they are removed here.
TouchWords touchWords(Words words, const char* flag, const std::string& usage) {
    TouchWords touch;
    if (!words.empty() && words.back().rfind("in=", 0) == 0) {
        touch.process = words.back().substr(3);
        if (touch.process->empty()) throw ScriptError("in= needs a value");
        words.pop_back();
    }
    if (flag && !words.empty() && words.back() == flag) {
        touch.flag = true;
        words.pop_back();
    }
    if (words.empty()) throw ScriptError("usage: " + usage);
    touch.target = target(words.front(), usage);
    touch.rest.assign(words.begin() + 1, words.end());
    return touch;
}

std::vector<requests::Point> points(const Words& words, const std::string& usage) {
    std::vector<requests::Point> points;
    for (const std::string& word : words)
        points.push_back(point(word, usage));
    return points;
}

CommandAction touching(std::optional<std::string> process, requests::Touch touch) {
    return [process = std::move(process),
            touch = std::move(touch)](Device& device) -> std::optional<nlohmann::json> {
        device.touch(touch, process);
        return std::nullopt;
    };
}

} // namespace

requests::Point parsePoint(const std::string& word, const std::string& usage) {
    return point(word, usage);
}

CommandAction parseTap(const ScriptCommand& command, const Words& words) {
    TouchWords touch = touchWords(words, nullptr, command.usage);
    if (!touch.rest.empty()) throw command.usageError();
    return touching(touch.process, requests::Tap{touch.target});
}

CommandAction parsePan(const ScriptCommand& command, const Words& words) {
    TouchWords touch = touchWords(words, "hold", command.usage);
    if (touch.rest.empty()) throw command.usageError();
    // Counted before the points are converted. The target is not included, whereas a drag counts
    // its starting point: a pan takes 10000 points after its target, a drag 9999.
    if (touch.rest.size() > kMostTouchPoints)
        throw ScriptError("a pan goes through at most " + std::to_string(kMostTouchPoints) +
                          " points, found " + std::to_string(touch.rest.size()));
    return touching(touch.process,
                    requests::Pan{touch.target, points(touch.rest, command.usage), touch.flag});
}

CommandAction parseSlide(const ScriptCommand& command, const Words& words) {
    TouchWords touch = touchWords(words, "release", command.usage);
    // No values are needed when release is given; with neither, there is nothing to do.
    if (touch.rest.empty() && !touch.flag) throw command.usageError();
    std::vector<float> values;
    for (const std::string& word : touch.rest) {
        double value = number(word, command.usage);
        // Must come before the cast, since converting a double beyond float's range is undefined.
        // 1e39 is a valid double but is refused here.
        if (std::fabs(value) > std::numeric_limits<float>::max())
            throw ScriptError("value " + word + " is out of range");
        values.push_back(static_cast<float>(value));
    }
    return touching(touch.process, requests::Slide{touch.target, values, touch.flag});
}

CommandAction parseType(const ScriptCommand& command, const Words& words) {
    TouchWords touch = touchWords(words, nullptr, command.usage);
    if (touch.rest.size() != 1)
        throw ScriptError("usage: " + command.usage + " (quote a text of several words)");
    return touching(touch.process, requests::Type{touch.target, touch.rest[0]});
}

CommandAction parseDrag(const ScriptCommand& command, const Words& words) {
    TouchWords touch = touchWords(words, nullptr, command.usage);
    // A drag starts at a point on the screen, so a view's identifier is refused.
    if (!touch.target.point) throw command.usageError();
    // A finger put down and lifted at one point has tapped there.
    if (touch.rest.empty()) return touching(touch.process, requests::Tap{touch.target});
    if (touch.rest.size() + 1 > kMostTouchPoints)
        throw ScriptError("a drag goes through at most " + std::to_string(kMostTouchPoints) +
                          " points, found " + std::to_string(touch.rest.size() + 1));
    // The starting point leads the list: 10,20 30,40 50,60 becomes a drag through three points.
    std::vector<requests::Point> through = {*touch.target.point};
    for (const requests::Point& next : points(touch.rest, command.usage))
        through.push_back(next);
    return touching(touch.process, requests::Drag{through});
}

CommandAction parseRotate(const ScriptCommand& command, const Words& words) {
    if (words.size() != 1) throw command.usageError();
    errno = 0;
    char* end = nullptr;
    // Base 10 reads 010 as ten, not as octal. Text after the digits leaves end short of the
    // terminator and is refused, and so is a number too large for long. Which orientations exist
    // is not checked here.
    long orientation = std::strtol(words[0].c_str(), &end, 10);
    if (words[0].empty() || *end != '\0' || errno == ERANGE)
        throw ScriptError("expected an orientation number, found " + words[0]);
    return [orientation](Device& device) -> std::optional<nlohmann::json> {
        device.control(Device::springBoard, "rotate", {{"orientation", orientation}});
        return std::nullopt;
    };
}

} // namespace sim
