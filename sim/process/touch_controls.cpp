#include "sim/process/touch_controls.h"

#include "platform/control/UIKitControl.h"
#include "platform/control/springboard_controls.h"
#include "platform/foundation/environment.h"
#include "platform/frameworks/springboard/banner_pulldown.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "sim/process/longlook_controls.h"
#include "sim/process/view_tree.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

CGPoint cgPoint(const requests::Point& point) {
    return {point.x, point.y};
}

// Every point the finger goes through, in screen points.
std::vector<requests::Point> screenPointsOf(const requests::Touch& touch) {
    if (const auto* drag = std::get_if<requests::Drag>(&touch)) return drag->points;
    requests::Target landing = requests::landingOf(touch);
    if (landing.point) return {*landing.point};
    return {};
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

// SpringBoard's own gestures, which the finger makes before any view's: a drag that starts on a
// banner pulls it down (below iOS 10, into its panel) or expands it into its long look (iOS 10),
// or, upwards, puts it away; a drag down from the top edge opens Notification Centre, and a drag
// up closes it. Each takes a travel of kSystemDragTravel points. Answers whether one was made.
constexpr double kTopEdge = 20; // the status bar's height: where a drag from the top starts
constexpr double kSystemDragTravel = 30; // how far the finger must go up or down

bool systemDrag(const std::vector<requests::Point>& points) {
    using frameworks::BannerKind;
    using frameworks::BulletinBoardControl;
    if (platform::Environment::current().bundleIdentifier != "com.apple.springboard") return false;
    const requests::Point& first = points.front();
    double travel = points.back().y - first.y;
    bool down = travel >= kSystemDragTravel, up = travel <= -kSystemDragTravel;
    const frameworks::BannerOnScreen& banner = BulletinBoardControl::banner();
    if (banner.kind == BannerKind::Bulletin && !banner.leaving &&
        first.y <= frameworks::BannerPullDown::bannerHeight) {
        if (up) {
            BulletinBoardControl::removeBanner();
            return true;
        }
        if (!down) return false;
        int major = 0;
        std::sscanf(platform::Environment::current().profile.systemVersion.c_str(), "%d", &major);
        if (major >= 10)
            longLookControl(nlohmann::json::object());
        else if (!frameworks::BannerPullDown::pulledDown())
            frameworks::BannerPullDown::pullDown();
        return true;
    }
    bool open = BulletinBoardControl::notificationCentreOpen();
    if (!open && down && first.y <= kTopEdge) {
        BulletinBoardControl::setNotificationCentreOpen(true);
        return true;
    }
    if (open && up) {
        BulletinBoardControl::setNotificationCentreOpen(false);
        return true;
    }
    return false;
}

void take(const requests::Drag& drag) {
    if (systemDrag(drag.points)) return;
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

void requireOnScreen(const requests::Point& point) {
    // In the interface's points: a turned interface has the screen's sides swapped.
    CGRect screen = UIScreen::mainScreen()->bounds();
    UIInterfaceOrientation orientation = UIApplication::activeInterfaceOrientation();
    if (orientation == UIInterfaceOrientationLandscapeLeft ||
        orientation == UIInterfaceOrientationLandscapeRight)
        std::swap(screen.size.width, screen.size.height);
    if (point.x >= 0 && point.y >= 0 && point.x <= screen.size.width &&
        point.y <= screen.size.height)
        return;
    auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    throw requests::Refused(number(point.x) + "," + number(point.y) +
                            " is outside the screen, which is " + number(screen.size.width) +
                            " x " + number(screen.size.height) + " points");
}

nlohmann::json touch(const requests::TouchRequest& request) {
    for (const requests::Point& point : screenPointsOf(request.touch))
        requireOnScreen(point);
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
