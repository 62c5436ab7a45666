#include "sim/process/touch_controls.h"

#include "platform/control/UIKitControl.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "sim/process/view_tree.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace sim {
namespace {

CGPoint cgPoint(const requests::Point& point) {
    return {point.x, point.y};
}

// A point a finger touches is in the interface's points, as the picture of the screen is stored
// upright for the interface; the screen's own points are the portrait ones, which the interface
// is turned onto as the painter turns it.
CGPoint screenPoint(const requests::Point& point) {
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    switch (UIApplication::activeInterfaceOrientation()) {
    case UIInterfaceOrientationPortraitUpsideDown:
        return {screen.width - point.x, screen.height - point.y};
    case UIInterfaceOrientationLandscapeRight:
        return {screen.width - point.y, point.x};
    case UIInterfaceOrientationLandscapeLeft:
        return {point.y, screen.height - point.x};
    default:
        return cgPoint(point);
    }
}

// Whether a finger on the target would be this process's: a view of its identifier in this
// process's windows, or a window of this process under the point.
bool landsHere(const requests::Target& target) {
    if (target.point) return UIKitControl::hitTest(screenPoint(*target.point)) != nullptr;
    return UIKitControl::findView(target.written) != nullptr;
}

std::shared_ptr<UIView> resolve(const requests::Target& target) {
    if (target.point) {
        auto hit = UIKitControl::hitTest(screenPoint(*target.point));
        if (!hit) throw std::runtime_error("nothing on the screen at " + target.written);
        return hit;
    }
    auto view = UIKitControl::findView(target.written);
    if (!view) throw std::runtime_error("no view " + target.written);
    return view;
}

std::vector<CGPoint> cgPoints(const std::vector<requests::Point>& points) {
    std::vector<CGPoint> converted;
    for (const requests::Point& point : points)
        converted.push_back(cgPoint(point));
    return converted;
}

void take(const requests::Tap& tap) {
    // A finger on a point where nothing reacts (the wallpaper, an icon) does nothing.
    if (tap.target.point)
        UIKitControl::tapAt(screenPoint(*tap.target.point));
    else
        UIKitControl::tap(resolve(tap.target));
}

void take(const requests::Pan& pan) {
    UIKitControl::pan(resolve(pan.target), cgPoints(pan.points), pan.hold);
}

void take(const requests::Drag& drag) {
    std::vector<CGPoint> points;
    for (const requests::Point& point : drag.points)
        points.push_back(screenPoint(point));
    UIKitControl::drag(points);
}

void take(const requests::Slide& slide) {
    auto slider = UIKitControl::controlIn<UISlider>(resolve(slide.target));
    if (!slider) throw std::runtime_error(slide.target.written + " is not a slider, nor holds one");
    UIKitControl::slide(slider, slide.values, slide.release);
}

void take(const requests::Type& type) {
    const std::string& target = type.target.written;
    auto field = UIKitControl::controlIn<UITextField>(resolve(type.target));
    if (!field) throw std::runtime_error(target + " is not a text field, nor holds one");
    UIKitControl::type(field, type.text);
    // The field shows what its owner took of the text (its owner may have drawn it anew);
    // what it would not take is the script's to know.
    std::shared_ptr<UITextField> shown;
    if (!type.target.point)
        shown = UIKitControl::controlIn<UITextField>(UIKitControl::findView(target));
    if (!shown) shown = field;
    if (shown->text() != type.text)
        throw std::runtime_error(target + " does not take " + type.text + " (it shows " +
                                 (shown->text().empty() ? "nothing" : shown->text()) + ")");
}

} // namespace

void refusing(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::runtime_error& error) {
        throw requests::Refused(error.what());
    }
}

nlohmann::json touch(const requests::TouchRequest& request) {
    if (request.passUnlessHere && !landsHere(requests::landingOf(request.touch)))
        return requests::touchAnswer(true);
    refusing([&] { std::visit([](const auto& touch) { take(touch); }, request.touch); });
    return requests::touchAnswer(false);
}

nlohmann::json rotateControl(const nlohmann::json& arguments) {
    UIKitControl::rotate(arguments.at("orientation").get<long>());
    return nullptr;
}

nlohmann::json inspectWindows() {
    return windowsQuery();
}

} // namespace sim
