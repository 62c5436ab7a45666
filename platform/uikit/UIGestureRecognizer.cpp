/*
 * Ties recognisers to views and passes a touch's progress on to the targets. The link has two
 * ends, the view's list and the recogniser's weak pointer back, and adding or removing through
 * UIView changes both together. A touch enters through deliver, which stores the new state and
 * sends the actions, so a target can ask the sender for its state and location. The functions at
 * the end expose the same members to messages sent by name.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/registration.h"

#include <algorithm>

// A view keeps its recognisers; these live with the recognisers, which know their view.
void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recogniser belongs to one view at a time, so it leaves the old one first. Adding it again
    // to the same view moves it to the end of the list without a duplicate.
    if (auto previous = recognizer->view()) previous->removeGestureRecognizer(recognizer);
    gestureRecognizers_.push_back(recognizer);
    recognizer->setView(std::static_pointer_cast<UIView>(shared_from_this()));
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto found = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
    if (found == gestureRecognizers_.end()) return;
    gestureRecognizers_.erase(found);
    recognizer->setView(nullptr);
}

void UIGestureRecognizer::initWithTarget(const objc::Id& target, std::string_view action) {
    addTarget(target, action);
}

void UIGestureRecognizer::addTarget(const objc::Id& target, std::string_view action) {
    if (action.empty()) return;
    // Registered selectors are unique, so comparing pointers is enough to find a repeated pair,
    // which would otherwise send its action twice.
    objc::SEL selector = objc::sel_registerName(action);
    for (const TargetAction& pair : targetActions_)
        if (pair.target.lock() == target && pair.action == selector) return;
    targetActions_.push_back({target, selector});
}

// A null target or an empty action matches anything: (target, "") drops all of that target's
// pairs, and (null, "") empties the list.
void UIGestureRecognizer::removeTarget(const objc::Id& target, std::string_view action) {
    objc::SEL selector = action.empty() ? nullptr : objc::sel_registerName(action);
    std::erase_if(targetActions_, [&](const TargetAction& pair) {
        return (!target || pair.target.lock() == target) && (!selector || pair.action == selector);
    });
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    return view ? view->convertPointFromView(screenLocation_, nullptr) : screenLocation_;
}

void UIGestureRecognizer::deliver(UIGestureRecognizerState state, CGPoint screenPoint,
                                  long touches) {
    // The hook runs before the fields change, so an override still sees the previous state and
    // position beside the new ones.
    willDeliver(state, screenPoint);
    screenLocation_ = screenPoint;
    numberOfTouches_ = touches;
    state_ = state;
    // This strong reference also keeps the recogniser alive until the fields are written after the
    // loop, even if an action drops it.
    objc::Id sender = shared_from_this();
    // Iterates over a copy, because an action may add or remove targets.
    for (const TargetAction& pair : std::vector(targetActions_))
        sendAction(pair.target.lock(), pair.action, sender);
    // The count is cleared after the actions, which can therefore still read how many fingers
    // ended the gesture.
    if (state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled ||
        state == UIGestureRecognizerStateFailed)
        numberOfTouches_ = 0;
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineGestureMethods(objc::Class recognizer) {
    define(
        recognizer, "initWithTarget:action:",
        +[](Id self, SEL, Id target, SEL action) -> Id {
            // Without a selector there is nothing to send, so the recogniser is returned with no
            // target.
            if (action) receiver<UIGestureRecognizer>(self)->initWithTarget(target, action->name);
            return self;
        },
        "@@:@:");
    define(
        recognizer, "state",
        +[](Id self, SEL) -> long { return receiver<UIGestureRecognizer>(self)->state(); }, "q@:");
    define(
        recognizer, "view",
        +[](Id self, SEL) -> Id { return receiver<UIGestureRecognizer>(self)->view(); }, "@@:");
    define(
        recognizer, "locationInView:",
        +[](Id self, SEL, Id view) {
            return receiver<UIGestureRecognizer>(self)->locationInView(view.as<UIView>().get());
        },
        "{CGPoint=dd}@:@");
}

void defineViewGestureMethod(objc::Class view) {
    define(
        view, "addGestureRecognizer:",
        +[](Id self, SEL, Id recognizer) {
            receiver<UIView>(self)->addGestureRecognizer(recognizer.as<UIGestureRecognizer>());
        },
        "v@:@");
}

} // namespace uikit
