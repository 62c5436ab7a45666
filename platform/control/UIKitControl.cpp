/*
 * Plays a finger on the views of this process: taps, pans, slides, drags and typed text become
 * state changes, control events and gesture states sent straight to the views. A target is found
 * by identifier or by a hit test at a screen point. Calls that are handed a view first check that
 * it can be touched and raise if not, while those that start from a point rely on the hit test to
 * pick the view. A touch then climbs from that view through its parents until something takes it.
 * A drag is worked out as slider values or pan points and handed to the slide or pan call.
 */
#include "platform/control/UIKitControl.h"

#include "platform/uikit/RemoteViewHost.h"
#include "platform/uikit/UIKit.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

std::string identifierOf(const std::string& identifier) {
    return identifier.empty() ? "a view without identifier" : "view " + identifier;
}

// Whether a finger can reach the view: on a visible window, and neither it nor a parent hidden,
// transparent or closed to touches.
void requireTouchable(const UIView& view) {
    // The errors name the view that was asked for, even when it is a parent that is hidden,
    // transparent or closed to touches.
    auto window = view.window();
    std::string name = identifierOf(view.accessibilityIdentifier());
    if (!window) throw std::runtime_error(name + " is in no window");
    // The walk needs an owning pointer to start from, so the view must already be held by a
    // shared_ptr; otherwise shared_from_this throws.
    std::shared_ptr<const UIView> v =
        std::static_pointer_cast<const UIView>(view.shared_from_this());
    for (; v; v = v->superview()) {
        if (v->isHidden()) throw std::runtime_error(name + " is hidden");
        if (v->alpha() < 0.01) throw std::runtime_error(name + " is transparent");
        if (!v->isUserInteractionEnabled())
            throw std::runtime_error(name + " does not take touches");
    }
}

// Gives the first enabled recogniser of type T on this view alone; callers climb to the parents
// themselves. Disabled ones are passed over as if absent.
template <class T> std::shared_ptr<T> recognizerOf(const UIView& view) {
    for (const auto& recognizer : view.gestureRecognizers())
        if (auto typed = std::dynamic_pointer_cast<T>(recognizer); typed && typed->isEnabled())
            return typed;
    return nullptr;
}

void touchUp(const std::shared_ptr<UIView>& view, CGPoint screenPoint) {
    for (auto v = view; v; v = v->superview()) {
        if (auto control = std::dynamic_pointer_cast<UIControl>(v)) {
            // A disabled control swallows the touch: the walk ends here, so no tap recogniser on a
            // parent fires in its stead.
            if (!control->isEnabled()) return;
            // Highlight and tracking are set before the touch-down actions and cleared before the
            // touch-up ones, so a handler that reads them sees the finger down in the first and
            // lifted in the second.
            control->setHighlighted(true);
            control->setTracking(true);
            control->sendActionsForControlEvents(UIControlEventTouchDown);
            control->setHighlighted(false);
            control->setTracking(false);
            control->sendActionsForControlEvents(UIControlEventTouchUpInside);
            // A switch flips only after its touch-up-inside actions, which therefore still read
            // the old value; the value-changed actions read the new one.
            if (auto toggle = std::dynamic_pointer_cast<UISwitch>(control)) {
                toggle->setOn(!toggle->isOn());
                toggle->sendActionsForControlEvents(UIControlEventValueChanged);
            }
            return;
        }
        auto tap = recognizerOf<UITapGestureRecognizer>(*v);
        // A recogniser that wants two taps or two fingers does not stop the walk, which goes on to
        // the parent.
        if (tap && tap->numberOfTouchesRequired() == 1 && tap->numberOfTapsRequired() == 1) {
            tap->deliver(UIGestureRecognizerStateEnded, screenPoint);
            return;
        }
    }
}

} // namespace

std::shared_ptr<UIView> UIKitControl::findView(std::string_view identifier) {
    if (identifier.empty()) return nullptr;
    auto visible = visibleWindows();
    auto all = allWindows();
    // The lists run back to front, hence the reverse iteration. The second pass meets the visible
    // windows again, but by then they are known to hold no match, so only the others can add one.
    for (const auto* windows : {&visible, &all})
        for (auto it = windows->rbegin(); it != windows->rend(); ++it)
            if (auto found = (*it)->viewWithAccessibilityIdentifier(identifier)) return found;
    return nullptr;
}

std::shared_ptr<UIView> UIKitControl::hitTest(CGPoint screenPoint) {
    auto windows = visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // A null view stands for screen coordinates here. A window with nothing at the point lets
        // the search go on to the window behind it.
        CGPoint local = (*it)->convertPointFromView(screenPoint, nullptr);
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    return nullptr;
}

std::shared_ptr<UIView> UIKitControl::resolveTarget(std::string_view target) {
    double x = 0, y = 0;
    char extra = 0;
    std::string written(target);
    // The trailing %c catches leftovers: "10,20" converts two items and is a point, while "10,20x"
    // converts three and "10" one, so both are looked up as identifiers.
    if (std::sscanf(written.c_str(), "%lf,%lf%c", &x, &y, &extra) == 2) {
        auto hit = hitTest({x, y});
        if (!hit) throw std::runtime_error("nothing on the screen at " + written);
        return hit;
    }
    auto view = findView(target);
    if (!view) throw std::runtime_error("no view " + written);
    return view;
}

CGPoint UIKitControl::screenCenter(const UIView& view) {
    CGRect bounds = view.bounds();
    // The middle is taken in the view's own bounds, whose origin may not be zero: origin (0, 50)
    // and size 100 by 40 give (50, 70) before conversion.
    return view.convertPointToView({CGRectGetMidX(bounds), CGRectGetMidY(bounds)}, nullptr);
}

// No hit test is made, so a view covered by another still gets the tap.
void UIKitControl::tap(const std::shared_ptr<UIView>& view) {
    if (!view) throw std::runtime_error("no view to tap");
    requireTouchable(*view);
    touchUp(view, screenCenter(*view));
}

bool UIKitControl::tapAt(CGPoint screenPoint) {
    auto hit = hitTest(screenPoint);
    if (hit) touchUp(hit, screenPoint);
    // True means only that a view was hit, not that anything reacted to the tap.
    return hit != nullptr;
}

void UIKitControl::pan(const std::shared_ptr<UIView>& view, const std::vector<CGPoint>& points,
                       bool hold) {
    if (!view) throw std::runtime_error("no view to pan");
    if (points.empty()) throw std::runtime_error("a pan needs at least one point");
    requireTouchable(*view);
    std::shared_ptr<UIView> owner = view;
    std::shared_ptr<UIPanGestureRecognizer> pan;
    // The condition also assigns: the loop stops with `owner` at the view whose recogniser was
    // found, or null when no parent has one.
    for (; owner && !(pan = recognizerOf<UIPanGestureRecognizer>(*owner));)
        owner = owner->superview();
    if (!pan)
        throw std::runtime_error(identifierOf(view->accessibilityIdentifier()) +
                                 " has no pan gesture");
    auto parent = owner->superview();
    auto toScreen = [&](CGPoint p) { return parent ? parent->convertPointToView(p, nullptr) : p; };
    // A pan held by an earlier call is still in progress and gets no second Began. A fresh pan
    // through a and b, not held, delivers Began a, Changed a, Changed b, Ended b.
    if (!pan->isInProgress()) pan->deliver(UIGestureRecognizerStateBegan, toScreen(points[0]));
    for (const CGPoint& p : points)
        pan->deliver(UIGestureRecognizerStateChanged, toScreen(p));
    if (!hold) pan->deliver(UIGestureRecognizerStateEnded, toScreen(points.back()));
}

void UIKitControl::slide(const std::shared_ptr<UISlider>& slider, const std::vector<float>& values,
                         bool release) {
    if (!slider) throw std::runtime_error("no slider to slide");
    requireTouchable(*slider);
    for (float value : values) {
        slider->setTracking(true);
        slider->setValue(value);
        // A slider that is not continuous reports only on release: the values 0.2 and 0.8 with
        // release send three events when continuous, otherwise one.
        if (slider->isContinuous()) slider->sendActionsForControlEvents(UIControlEventValueChanged);
    }
    if (release) {
        slider->setTracking(false);
        slider->sendActionsForControlEvents(UIControlEventValueChanged);
    }
}

void UIKitControl::type(const std::shared_ptr<UITextField>& field, const std::string& text) {
    if (!field) throw std::runtime_error("no field to type into");
    requireTouchable(*field);
    if (!field->isEnabled())
        throw std::runtime_error(identifierOf(field->accessibilityIdentifier()) +
                                 " is not enabled");
    // The text is replaced before either event is sent, so handlers of both read the new text.
    field->setText(text);
    field->sendActionsForControlEvents(UIControlEventEditingChanged);
    field->sendActionsForControlEvents(UIControlEventEditingDidEnd);
}

void UIKitControl::drag(const std::vector<CGPoint>& screenPoints) {
    if (screenPoints.size() < 2) throw std::runtime_error("a drag needs two points at least");
    std::shared_ptr<UIView> view = hitTest(screenPoints.front());
    for (auto v = view; v; v = v->superview()) {
        if (auto slider = std::dynamic_pointer_cast<UISlider>(v)) {
            // As with a tap, a disabled slider ends the gesture, even if a parent could pan.
            if (!slider->isEnabled()) return;
            CGRect bounds = slider->bounds();
            std::vector<float> values;
            // The first point only chose the view; values start from the second.
            for (auto p = screenPoints.begin() + 1; p != screenPoints.end(); ++p) {
                CGPoint local = slider->convertPointFromView(*p, nullptr);
                double share =
                    bounds.size.width > 0 ? (local.x - bounds.origin.x) / bounds.size.width : 0;
                // A finger past either end holds the slider at its limit. On a slider 200 wide
                // running from 0 to 10, x = 50 gives 0.25 and so 2.5, and x = 250 gives 10.
                // Without width the share is 0, the minimum.
                share = std::clamp(share, 0.0, 1.0);
                values.push_back(
                    static_cast<float>(slider->minimumValue() +
                                       share * (slider->maximumValue() - slider->minimumValue())));
            }
            slide(slider, values, true);
            return;
        }
        if (recognizerOf<UIPanGestureRecognizer>(*v)) {
            auto parent = v->superview();
            std::vector<CGPoint> points;
            // The pan call takes points in the coordinates of the parent and converts them back to
            // the screen, so they are converted to that form first.
            for (const CGPoint& p : screenPoints)
                points.push_back(parent ? parent->convertPointFromView(p, nullptr) : p);
            pan(v, points, false);
            return;
        }
    }
}

void UIKitControl::rotate(long orientation) {
    // Read before the new orientation is set, since the callback below must be told the old one.
    long from = UIApplication::activeInterfaceOrientation();
    UIApplication::setInterfaceOrientation(orientation);
    RemoteViewHost::interfaceTurned();
    objc::Class wallpaper = objc::objc_getClass("SBWallpaperController");
    // Without the class in the runtime the orientation has still changed; only the callback is
    // left out.
    if (!wallpaper) return;
    objc::Id controller = objc::msgSend<objc::Id>(objc::Id(wallpaper), "sharedInstance");
    double duration = 0.4;
    // The arguments follow the order of the selector's parts: new orientation, duration, old
    // orientation.
    objc::msgSend<void>(controller,
                        "activeInterfaceOrientationDidChangeToOrientation:willAnimateWithDuration:"
                        "fromOrientation:",
                        orientation, duration, from);
}
