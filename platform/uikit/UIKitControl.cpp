/*
 * Writes the view tree out as JSON and plays taps, drags, slider moves and turns of the interface
 * on it. The queries hand views to node, which calls itself for the subviews while the helpers
 * above it add the keys of particular kinds of view. For input, resolveTarget turns a written
 * target into a view, and tap, pan and slide check that it can be touched before they send
 * anything. Those calls report failure by throwing std::runtime_error with a readable text,
 * whereas tapAt returns false when it hits nothing.
 */
#include "platform/uikit/UIKitControl.h"

#include "platform/uikit/RemoteViewHost.h"
#include "platform/uikit/UIKit.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

using nlohmann::json;

// Nine decimals hide the noise of trigonometry and proportional resizing; never "-0".
double rounded(double value) {
    if (!std::isfinite(value)) return value;
    // 0.30000000000000004 becomes 0.3.
    double result = std::round(value * 1e9) / 1e9;
    // A tiny negative such as -0.0000000001 rounds to negative zero, which compares equal to 0 and
    // is replaced by the plain one.
    return result == 0 ? 0.0 : result;
}

// A rectangle becomes a flat array, [x, y, width, height]; points and sizes become arrays of two.
json rect(CGRect r) {
    return {rounded(r.origin.x), rounded(r.origin.y), rounded(r.size.width),
            rounded(r.size.height)};
}
json point(CGPoint p) {
    return {rounded(p.x), rounded(p.y)};
}
json size(CGSize s) {
    return {rounded(s.width), rounded(s.height)};
}
json color(const std::shared_ptr<UIColor>& c) {
    // No colour is written as null, which keeps it distinct from a transparent one, [r, g, b, 0].
    if (!c) return nullptr;
    const RGBA& v = c->components();
    return {rounded(v.red), rounded(v.green), rounded(v.blue), rounded(v.alpha)};
}
json text(const std::optional<std::string>& t) {
    return t ? json(*t) : json(nullptr);
}

std::string identifierOf(const std::string& identifier) {
    return identifier.empty() ? "a view without identifier" : "view " + identifier;
}

// Targets are held weakly, so one that has been released shows as null while its action is still
// listed.
json targetName(const objc::WeakId& target) {
    objc::Id object = target.lock();
    if (!object) return nullptr;
    return objc::class_getName(objc::object_getClass(object));
}

json gestures(const UIView& view) {
    json list = json::array();
    for (const auto& recognizer : view.gestureRecognizers()) {
        json entry = {{"class", objc::class_getName(objc::object_getClass(recognizer))},
                      {"state", static_cast<long>(recognizer->state())},
                      {"enabled", recognizer->isEnabled()}};
        // The shape of "touches" depends on the kind: one number for a tap, a [minimum, maximum]
        // pair for a pan. Other recognisers have no such key.
        if (auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(recognizer))
            entry["touches"] = tap->numberOfTouchesRequired();
        if (auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer))
            entry["touches"] = {pan->minimumNumberOfTouches(), pan->maximumNumberOfTouches()};
        json targets = json::array();
        for (const auto& pair : recognizer->targetActions())
            targets.push_back(
                {{"target", targetName(pair.target)}, {"action", objc::sel_getName(pair.action)}});
        entry["targets"] = targets;
        list.push_back(entry);
    }
    return list;
}

void describeLabel(const UILabel& label, json& node) {
    node["text"] = label.text();
    json bold = json::array();
    // Each bold range is written as [location, length], not as start and end: [4, 3] covers
    // characters 4 to 6.
    for (const NSRange& range : label.boldRanges())
        bold.push_back({range.location, range.length});
    node["bold"] = bold;
    node["fontSize"] = rounded(label.font()->pointSize());
    node["fontBold"] = label.font()->isBold();
    node["textColor"] = color(label.textColor());
    node["lines"] = label.numberOfLines();
    node["alignment"] = static_cast<long>(label.textAlignment());
}

void describeControl(const UIControl& control, json& node) {
    json actions = json::array();
    for (const auto& pair : control.targetActions())
        actions.push_back({{"events", pair.events},
                           {"target", targetName(pair.target)},
                           {"action", objc::sel_getName(pair.action)}});
    node["actions"] = actions;
    node["enabled"] = control.isEnabled();
    node["tracking"] = control.isTracking();
}

// The tests are separate ifs, not a chain, because a view can pass several: a slider or button is
// also a control and gets the keys of both. Where two kinds write the same key, the later block
// wins.
void describeKind(const UIView& view, json& node) {
    if (auto* label = dynamic_cast<const UILabel*>(&view)) describeLabel(*label, node);
    if (auto* imageView = dynamic_cast<const UIImageView*>(&view)) {
        auto image = imageView->image();
        node["image"] = image ? json(image->path()) : json(nullptr);
        // The test for an image comes first, so a view without one reports false and nothing is
        // dereferenced.
        node["template"] = image && image->renderingMode() == UIImageRenderingModeAlwaysTemplate;
    }
    if (auto* control = dynamic_cast<const UIControl*>(&view)) describeControl(*control, node);
    if (auto* slider = dynamic_cast<const UISlider*>(&view)) {
        node["value"] = rounded(slider->value());
        node["minimum"] = rounded(slider->minimumValue());
        node["maximum"] = rounded(slider->maximumValue());
    }
    if (auto* button = dynamic_cast<const UIButton*>(&view)) {
        node["title"] = text(button->currentTitle());
        node["titleColor"] = color(button->currentTitleColor());
        node["fontSize"] = rounded(button->titleLabel()->font()->pointSize());
        node["fontBold"] = button->titleLabel()->font()->isBold();
        auto image = button->currentImage();
        node["image"] = image ? json(image->path()) : json(nullptr);
        UIEdgeInsets insets = button->contentEdgeInsets();
        node["insets"] = {rounded(insets.top), rounded(insets.left), rounded(insets.bottom),
                          rounded(insets.right)};
    }
    if (auto* scroll = dynamic_cast<const UIScrollView*>(&view)) {
        node["contentSize"] = size(scroll->contentSize());
        node["contentOffset"] = point(scroll->contentOffset());
        node["paging"] = scroll->isPagingEnabled();
        node["scrollsToTop"] = scroll->scrollsToTop();
        node["indicators"] = {scroll->showsHorizontalScrollIndicator(),
                              scroll->showsVerticalScrollIndicator()};
    }
    if (auto* backdrop = dynamic_cast<const _UIBackdropView*>(&view))
        node["style"] = backdrop->style();
    if (auto* chevron = dynamic_cast<const ChevronView*>(&view)) {
        node["state"] = chevron->state();
        node["color"] = color(chevron->color());
    }
    if (auto* window = dynamic_cast<const UIWindow*>(&view)) {
        node["level"] = rounded(window->windowLevel());
        node["key"] = window->isKeyWindow();
    }
}

// A static inside the function is built on first use, so a describer can be added even while other
// files' globals are still being initialised. Returned by reference, since addNodeDescriber
// appends to it.
std::vector<UIKitControl::NodeDescriber>& describers() {
    static std::vector<UIKitControl::NodeDescriber> list;
    return list;
}

// Whether a finger can reach the view: on a visible window, and neither it nor a parent hidden,
// transparent or closed to touches.
void requireTouchable(const UIView& view) {
    auto window = view.window();
    std::string name = identifierOf(view.accessibilityIdentifier());
    if (!window) throw std::runtime_error(name + " is in no window");
    std::shared_ptr<const UIView> v =
        std::static_pointer_cast<const UIView>(view.shared_from_this());
    // The walk starts at the view itself and ends at the topmost parent, so a hidden window fails
    // it as well. The error names the view that was asked for, not the parent that blocks it.
    for (; v; v = v->superview()) {
        if (v->isHidden()) throw std::runtime_error(name + " is hidden");
        // Each alpha is judged alone and never multiplied with its parents': 0.005 is refused,
        // while a view of 0.05 inside another of 0.05 passes.
        if (v->alpha() < 0.01) throw std::runtime_error(name + " is transparent");
        if (!v->isUserInteractionEnabled())
            throw std::runtime_error(name + " does not take touches");
    }
}

// Returns the first enabled recogniser of the type in the order they were added; disabled ones are
// passed over.
template <class T> std::shared_ptr<T> recognizerOf(const UIView& view) {
    for (const auto& recognizer : view.gestureRecognizers())
        if (auto typed = std::dynamic_pointer_cast<T>(recognizer); typed && typed->isEnabled())
            return typed;
    return nullptr;
}

// Climbs from the touched view towards the window and stops at the first control or fitting tap
// recogniser. On the same view a control comes before its recognisers. If nobody answers, the
// touch ends without effect.
void touchUp(const std::shared_ptr<UIView>& view, CGPoint screenPoint) {
    for (auto v = view; v; v = v->superview()) {
        if (auto control = std::dynamic_pointer_cast<UIControl>(v)) {
            // A disabled control swallows the touch; it does not fall through to a parent's
            // recogniser.
            if (!control->isEnabled()) return;
            control->setHighlighted(true);
            control->setTracking(true);
            control->sendActionsForControlEvents(UIControlEventTouchDown);
            // Both flags are cleared before the second action goes out, so its handler sees a
            // finished touch, while the touch-down handler sees a tracking, highlighted control.
            control->setHighlighted(false);
            control->setTracking(false);
            control->sendActionsForControlEvents(UIControlEventTouchUpInside);
            return;
        }
        auto tap = recognizerOf<UITapGestureRecognizer>(*v);
        // This plays one tap with one finger. If the recogniser found wants more, the climb goes
        // on to the parent.
        if (tap && tap->numberOfTouchesRequired() == 1 && tap->numberOfTapsRequired() == 1) {
            tap->deliver(UIGestureRecognizerStateEnded, screenPoint);
            return;
        }
    }
}

} // namespace

nlohmann::json UIKitControl::node(const UIView& view) {
    json node = {
        {"id", view.accessibilityIdentifier().empty() ? json(nullptr)
                                                      : json(view.accessibilityIdentifier())},
        {"class", objc::class_getName(view.isa())},
        {"frame", rect(view.frame())},
        {"bounds", rect(view.bounds())},
        {"center", point(view.center())},
        {"transform",
         {rounded(view.transform().a), rounded(view.transform().b), rounded(view.transform().c),
          rounded(view.transform().d), rounded(view.transform().tx), rounded(view.transform().ty)}},
        {"alpha", rounded(view.alpha())},
        {"hidden", view.isHidden()},
        {"background", color(view.backgroundColor())},
        {"tint", color(view.tintColor())},
        {"cornerRadius", rounded(view.cornerRadius())},
        {"clips", view.clipsToBounds()},
        {"autoresizing", view.autoresizingMask()},
        {"interaction", view.isUserInteractionEnabled()},
        {"gestures", gestures(view)},
    };
    // Later steps may overwrite earlier keys: first the common ones, then those of the kind, then
    // the added describers in order of registration. The children are set last.
    describeKind(view, node);
    for (NodeDescriber describer : describers())
        describer(view, node);
    json children = json::array();
    for (const auto& subview : view.subviews())
        children.push_back(UIKitControl::node(*subview));
    node["children"] = std::move(children);
    return node;
}

nlohmann::json UIKitControl::windowsQuery() {
    json windows = json::array();
    for (const auto& window : visibleWindows())
        windows.push_back(node(*window));
    return {{"windows", std::move(windows)}};
}

nlohmann::json UIKitControl::viewQuery(std::string_view identifier) {
    auto view = findView(identifier);
    // An unknown identifier gives a null view, not an error, so a caller can ask whether a view
    // exists.
    return {{"view", view ? node(*view) : json(nullptr)}};
}

// Adding the same function again changes nothing, so repeated set-up does not run it twice per
// node.
void UIKitControl::addNodeDescriber(NodeDescriber describer) {
    for (NodeDescriber known : describers())
        if (known == describer) return;
    describers().push_back(describer);
}

std::shared_ptr<UIView> UIKitControl::findView(std::string_view identifier) {
    if (identifier.empty()) return nullptr;
    auto visible = visibleWindows();
    auto all = allWindows();
    // All visible windows are searched before the full list, so a visible view wins over one with
    // the same identifier in a hidden window. Within a list the last window comes first, as in
    // hitTest.
    for (const auto* windows : {&visible, &all})
        for (auto it = windows->rbegin(); it != windows->rend(); ++it)
            if (auto found = (*it)->viewWithAccessibilityIdentifier(identifier)) return found;
    return nullptr;
}

std::shared_ptr<UIView> UIKitControl::hitTest(CGPoint screenPoint) {
    auto windows = visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // The null view stands for the screen, so the point is turned into this window's own
        // coordinates before the test.
        CGPoint local = (*it)->convertPointFromView(screenPoint, nullptr);
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    return nullptr;
}

std::shared_ptr<UIView> UIKitControl::resolveTarget(std::string_view target) {
    double x = 0, y = 0;
    char extra = 0;
    // sscanf needs a terminated string, which a string_view does not promise.
    std::string written(target);
    // The trailing %c catches leftovers: "120,40" reads two items and is a point, "120,40x" reads
    // three and "settings" none, so both of those are looked up as identifiers.
    if (std::sscanf(written.c_str(), "%lf,%lf%c", &x, &y, &extra) == 2) {
        auto hit = hitTest({x, y});
        if (!hit) throw std::runtime_error("nothing on the screen at " + written);
        return hit;
    }
    auto view = findView(target);
    if (!view) throw std::runtime_error("no view " + written);
    return view;
}

// Takes the middle of the bounds, not of the frame, because the conversion starts from the view's
// own coordinates. With bounds (0, 100, 320, 480), as in a scrolled view, the middle is (160,
// 340).
CGPoint UIKitControl::screenCenter(const UIView& view) {
    CGRect bounds = view.bounds();
    return view.convertPointToView({CGRectGetMidX(bounds), CGRectGetMidY(bounds)}, nullptr);
}

// Touches the given view directly, with no hit test, so another view lying over it does not get in
// the way.
void UIKitControl::tap(const std::shared_ptr<UIView>& view) {
    if (!view) throw std::runtime_error("no view to tap");
    requireTouchable(*view);
    touchUp(view, screenCenter(*view));
}

bool UIKitControl::tapAt(CGPoint screenPoint) {
    auto hit = hitTest(screenPoint);
    if (hit) touchUp(hit, screenPoint);
    // True means that some view was hit, whether or not a control or recogniser answered.
    return hit != nullptr;
}

void UIKitControl::pan(const std::shared_ptr<UIView>& view, const std::vector<CGPoint>& points,
                       bool hold) {
    if (!view) throw std::runtime_error("no view to pan");
    if (points.empty()) throw std::runtime_error("a pan needs at least one point");
    requireTouchable(*view);
    std::shared_ptr<UIView> owner = view;
    std::shared_ptr<UIPanGestureRecognizer> pan;
    // Looks for an enabled pan recogniser on the view and then on its parents. The loop leaves
    // owner at the view that has it, or null when none does, so the check below must come before
    // owner is used.
    for (; owner && !(pan = recognizerOf<UIPanGestureRecognizer>(*owner));)
        owner = owner->superview();
    if (!pan)
        throw std::runtime_error(identifierOf(view->accessibilityIdentifier()) +
                                 " has no pan gesture");
    auto parent = owner->superview();
    // Points are given in the coordinates of the owner's parent, which stay put while the drag
    // moves the owner. Without a parent they are taken as screen points.
    auto toScreen = [&](CGPoint p) { return parent ? parent->convertPointToView(p, nullptr) : p; };
    // A drag held by an earlier call is still in progress and is continued without a second start.
    // The first point is sent both as the start and as a change: points A and B give began A,
    // changed A, changed B, ended B.
    if (!pan->isInProgress()) pan->deliver(UIGestureRecognizerStateBegan, toScreen(points[0]));
    for (const CGPoint& p : points)
        pan->deliver(UIGestureRecognizerStateChanged, toScreen(p));
    // With hold the finger stays down, and a later call can carry on or finish the drag.
    if (!hold) pan->deliver(UIGestureRecognizerStateEnded, toScreen(points.back()));
}

void UIKitControl::slide(const std::shared_ptr<UISlider>& slider, const std::vector<float>& values,
                         bool release) {
    if (!slider) throw std::runtime_error("no slider to slide");
    requireTouchable(*slider);
    for (float value : values) {
        slider->setTracking(true);
        // The value is set before the action is sent, so the handler reads the new one.
        slider->setValue(value);
        if (slider->isContinuous()) slider->sendActionsForControlEvents(UIControlEventValueChanged);
    }
    // Letting go sends one more change with tracking off, continuous or not. For values 0.2 and
    // 0.5 a continuous slider sends three actions and any other sends one.
    if (release) {
        slider->setTracking(false);
        slider->sendActionsForControlEvents(UIControlEventValueChanged);
    }
}

void UIKitControl::rotate(long orientation) {
    // Read before the new orientation overwrites it; the message below needs both.
    long from = UIApplication::activeInterfaceOrientation();
    UIApplication::setInterfaceOrientation(orientation);
    RemoteViewHost::interfaceTurned();
    objc::Class wallpaper = objc::objc_getClass("SBWallpaperController");
    // Where the class is not registered there is no wallpaper to tell, and the turn is complete.
    if (!wallpaper) return;
    objc::Id controller = objc::msgSend<objc::Id>(objc::Id(wallpaper), "sharedInstance");
    double duration = 0.4;
    // The arguments follow the selector's parts: new orientation, duration, old orientation. Their
    // C++ types, long, double and long, are what the method receives.
    objc::msgSend<void>(controller,
                        "activeInterfaceOrientationDidChangeToOrientation:willAnimateWithDuration:"
                        "fromOrientation:",
                        orientation, duration, from);
}

// Lays out all windows, not just the visible ones, so a hidden window's frames are up to date too.
void UIKitControl::layoutPass() {
    for (const auto& window : allWindows())
        window->layoutIfNeeded();
}
