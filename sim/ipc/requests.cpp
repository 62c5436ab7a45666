/*
 * Converts typed touches and queries into JSON requests and back, and does the same for a touch's
 * answer. For a touch, the variant's index gives the name of the kind and an encodeFields overload
 * adds its fields; decodeFields picks the type by that name and reads the same keys. Queries carry
 * no kind: the key that is present tells them apart. Errors of the JSON library are reworded on
 * the way out, while those raised by the checks here pass unchanged.
 */
#include "sim/ipc/requests.h"

#include "sim/ipc/protocol.h"

#include <nlohmann/json.hpp>

namespace sim::requests {
namespace {

using nlohmann::json;

// The wire's names of the touches, in the order of the Touch variant.
constexpr const char* touchKinds[] = {"tap", "pan", "drag", "slide", "type"};
// This compares the counts only. The order must be kept by hand, since the index picks the name: a
// Drag is alternative 2 and so goes out as "drag".
static_assert(std::size(touchKinds) == std::variant_size_v<Touch>);

json encodePoint(const Point& point) {
    return json::array({point.x, point.y});
}

Point decodePoint(const json& point) {
    if (!point.is_array() || point.size() != 2) throw std::runtime_error("a point is [x, y]");
    return {point.at(0).get<double>(), point.at(1).get<double>()};
}

json encodePoints(const std::vector<Point>& points) {
    json encoded = json::array();
    for (const Point& point : points)
        encoded.push_back(encodePoint(point));
    return encoded;
}

std::vector<Point> decodePoints(const json& points) {
    std::vector<Point> decoded;
    // get_ref raises for anything but an array. Looping over the json itself would take null for
    // an empty list and a lone number for a list of one.
    for (const json& point : points.get_ref<const json::array_t&>())
        decoded.push_back(decodePoint(point));
    return decoded;
}

json encodeTarget(const Target& target) {
    // An identifier becomes {"id": "name"}, a point {"point": [10, 20], "written": "…"}. The
    // written text goes along with a point because the numbers alone would not give back the
    // script's wording.
    if (!target.point) return {{"id", target.written}};
    return {{"point", encodePoint(*target.point)}, {"written", target.written}};
}

Target decodeTarget(const json& target) {
    if (target.contains("id")) return Target::view(target.at("id").get<std::string>());
    return Target::at(decodePoint(target.at("point")), target.at("written").get<std::string>());
}

// Each touch's own fields, written into and read from the request.
void encodeFields(json& request, const Tap& tap) {
    request["target"] = encodeTarget(tap.target);
}
void encodeFields(json& request, const Pan& pan) {
    request["target"] = encodeTarget(pan.target);
    request["points"] = encodePoints(pan.points);
    request["hold"] = pan.hold;
}
void encodeFields(json& request, const Drag& drag) {
    request["points"] = encodePoints(drag.points);
}
void encodeFields(json& request, const Slide& slide) {
    request["target"] = encodeTarget(slide.target);
    request["values"] = slide.values;
    request["release"] = slide.release;
}
void encodeFields(json& request, const Type& type) {
    request["target"] = encodeTarget(type.target);
    request["text"] = type.text;
}

Touch decodeFields(const std::string& kind, const json& request) {
    if (kind == "tap") return Tap{decodeTarget(request.at("target"))};
    if (kind == "pan")
        return Pan{decodeTarget(request.at("target")), decodePoints(request.at("points")),
                   request.at("hold").get<bool>()};
    if (kind == "drag") {
        Drag drag{decodePoints(request.at("points"))};
        // Checked on reading; the Drag type itself can hold fewer points, which is why landingOf
        // allows for an empty list.
        if (drag.points.size() < 2) throw std::runtime_error("a drag has at least two points");
        return drag;
    }
    if (kind == "slide")
        return Slide{decodeTarget(request.at("target")),
                     request.at("values").get<std::vector<float>>(),
                     request.at("release").get<bool>()};
    if (kind == "type")
        return Type{decodeTarget(request.at("target")), request.at("text").get<std::string>()};
    throw std::runtime_error("no touch " + kind);
}

} // namespace

Target landingOf(const Touch& touch) {
    return std::visit(
        [](const auto& kind) -> Target {
            // Decided at compile time for each kind. Drag alone has no target, so its first point
            // stands in: a drag from (10, 20) to (10, 200) lands at (10, 20), and one without
            // points at (0, 0). A new kind needs a `target` or `points` member to compile here.
            if constexpr (requires { kind.target; })
                return kind.target;
            else
                return Target::at(kind.points.empty() ? Point{} : kind.points.front(), "");
        },
        touch);
}

json encode(const TouchRequest& request) {
    json encoded = {{"op", protocol::opTouch},
                    {"kind", touchKinds[request.touch.index()]},
                    {"pass", request.passUnlessHere}};
    // The fields go into the same object as "op", "kind" and "pass", so a new kind must not use
    // those names for its own.
    std::visit([&](const auto& touch) { encodeFields(encoded, touch); }, request.touch);
    return encoded;
}

TouchRequest decodeTouch(const json& request) {
    try {
        return {decodeFields(request.at("kind").get<std::string>(), request),
                request.at("pass").get<bool>()};
    } catch (const json::exception& error) {
        throw std::runtime_error(std::string("not a touch: ") + error.what());
    }
}

json encode(const Query& query) {
    if (const auto* view = std::get_if<ViewQuery>(&query))
        return {{"op", protocol::opInspect}, {"view", view->identifier}};
    if (const auto* hit = std::get_if<HitQuery>(&query))
        return {{"op", protocol::opInspect}, {"hit", {hit->point.x, hit->point.y}}};
    // Only Inspect is left at this point. A new query type needs its own branch above, or std::get
    // raises here.
    return {{"op", protocol::opInspect}, {"what", std::get<Inspect>(query).what}};
}

Query decodeQuery(const json& request) {
    try {
        // The first key found decides, so a request with both "view" and "hit" is a view query.
        // One with none of the keys fails at "what".
        if (request.contains("view")) return ViewQuery{request.at("view").get<std::string>()};
        if (request.contains("hit"))
            return HitQuery{
                {request.at("hit").at(0).get<double>(), request.at("hit").at(1).get<double>()}};
        return Inspect{request.at("what").get<std::string>()};
    } catch (const json::exception& error) {
        throw std::runtime_error(std::string("not a query: ") + error.what());
    }
}

json touchAnswer(bool passed) {
    return passed ? json{{"passed", true}} : json(nullptr);
}

bool passedOn(const json& answer) {
    // A touch that was taken is answered with null, and value() raises on anything but an object,
    // so the type is tested first.
    return answer.is_object() && answer.value("passed", false);
}

} // namespace sim::requests
