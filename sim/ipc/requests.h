#pragma once

// The requests the script (and through it the live page) makes of a simulated process, as types:
// a touch's target is read once, where the script reads its line, and each request becomes JSON
// only at the socket (`encode` on the device's end, `decode…` on the process's).
//
// A process answers a request it will not do as asked (a view it has not, a target it cannot
// touch) with a refusal, the one way back for the asker's mistake; the device raises it as
// DeviceRefusal and the script reports it as a bad line.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace sim::requests {

// A point on the screen, or in a view's parent, in points.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// What a touch aims at: a view by its identifier, or a point on the screen that the platform
// hit-tests as it does a finger. `written` is the target as the script wrote it, so that a
// message names it the same way.
struct Target {
    std::string written;
    std::optional<Point> point; // none for an identifier

    static Target view(std::string identifier) { return {std::move(identifier), std::nullopt}; }
    static Target at(Point point, std::string written) { return {std::move(written), point}; }
    bool operator==(const Target&) const = default;
};

struct Tap {
    Target target;
    bool operator==(const Tap&) const = default;
};
// The pan gesture of the target through `points`, in the coordinates of the target's parent;
// with `hold` the finger stays down for the next pan of the same target.
struct Pan {
    Target target;
    std::vector<Point> points;
    bool hold = false;
    bool operator==(const Pan&) const = default;
};
// A finger across the screen through `points` (at least two), in screen points.
struct Drag {
    std::vector<Point> points;
    bool operator==(const Drag&) const = default;
};
// The slider the target is, or holds, moved through `values`; `release` lifts the finger.
struct Slide {
    Target target;
    std::vector<float> values;
    bool release = false;
    bool operator==(const Slide&) const = default;
};
// `text` typed into the field the target is, or holds, and the edit ended.
struct Type {
    Target target;
    std::string text;
    bool operator==(const Type&) const = default;
};
using Touch = std::variant<Tap, Pan, Drag, Slide, Type>;

// Where a touch lands first: its target, or a drag's first point.
Target landingOf(const Touch& touch);

// A touch sent to one process. With `passUnlessHere` the process takes it only when it lands
// there (it has a view of the identifier, or a window under the point) and else answers that it
// passed it on, untouched; so asking where a touch lands and touching there are one request.
struct TouchRequest {
    Touch touch;
    bool passUnlessHere = false;
    bool operator==(const TouchRequest&) const = default;
};

// A description of a process: an inspection by name (hooks, windows, system…), or one view by
// its identifier.
struct Inspect {
    std::string what;
    bool operator==(const Inspect&) const = default;
};
struct ViewQuery {
    std::string identifier;
    bool operator==(const ViewQuery&) const = default;
};
// The view a finger at the point (screen points) would touch in this process, if any.
struct HitQuery {
    Point point;
    bool operator==(const HitQuery&) const = default;
};
using Query = std::variant<Inspect, ViewQuery, HitQuery>;

// What a process will not do as asked.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

nlohmann::json encode(const TouchRequest& request);
nlohmann::json encode(const Query& query);
// Each raises std::runtime_error for a request that is none of its kind.
TouchRequest decodeTouch(const nlohmann::json& request);
Query decodeQuery(const nlohmann::json& request);

// A touch's answer: whether the process passed it on untouched.
nlohmann::json touchAnswer(bool passed);
bool passedOn(const nlohmann::json& answer);

} // namespace sim::requests
