/*
 * Binds targets and actions to control events and sends them through the runtime when an event is
 * raised. Each pair carries a bit mask of events: adding sets bits, removing clears them, and a
 * pair whose mask reaches zero is erased. Raising events walks a snapshot of the pairs and hands
 * each match to sendAction, which shapes the message by the selector. The control's flags are
 * combined into the state number that per-state lookups use as a key.
 */
#include "platform/uikit/UIControl.h"

#include "platform/uikit/registration.h"

#include <algorithm>

void sendAction(const objc::Id& target, objc::SEL action, const objc::Id& sender) {
    // A target held weakly may be gone by the time its event is raised; its pair then arrives here
    // with an empty target and is skipped.
    if (!target || !action) return;
    // Colons give the number of arguments: "tapped" takes none, "tapped:" the sender, and
    // "tapped:forEvent:" the sender and an empty event.
    auto arguments = std::count(action->name.begin(), action->name.end(), ':');
    if (arguments == 0)
        objc::msgSend<void>(target, action);
    else if (arguments == 1)
        objc::msgSend<void>(target, action, sender);
    else
        objc::msgSend<void>(target, action, sender, objc::Id());
}

void UIControl::addTarget(const objc::Id& target, std::string_view action, unsigned long events) {
    if (action.empty() || events == 0) return;
    // Registering a name gives one selector per name, which is why pairs can be matched by
    // comparing pointers.
    objc::SEL selector = objc::sel_registerName(action);
    for (TargetAction& pair : targetActions_)
        if (pair.target.lock() == target && pair.action == selector) {
            // The same target and action share one pair, so an action runs once per send. Bound
            // for 64 and later for 1, the pair holds 65, and raising 65 sends a single message.
            pair.events |= events;
            return;
        }
    targetActions_.push_back({target, selector, events});
}

void UIControl::removeTarget(const objc::Id& target, std::string_view action,
                             unsigned long events) {
    // A null selector stands for every action in the test below.
    objc::SEL selector = action.empty() ? nullptr : objc::sel_registerName(action);
    for (TargetAction& pair : targetActions_)
        if ((!target || pair.target.lock() == target) && (!selector || pair.action == selector))
            pair.events &= ~events;
    // Erasing waits until the loop is done, so the vector does not shift under it. A pair holding
    // 65 that loses 64 keeps 1 and stays.
    std::erase_if(targetActions_, [](const TargetAction& pair) { return pair.events == 0; });
}

void UIControl::sendActionsForControlEvents(unsigned long events) {
    // This strong reference keeps the control alive through the loop, even if an action drops the
    // last other one.
    objc::Id sender = shared_from_this();
    // A copy: an action may bind or unbind others while it runs.
    for (const TargetAction& pair : std::vector(targetActions_))
        if (pair.events & events) sendAction(pair.target.lock(), pair.action, sender);
}

// Flags add up as bits: a disabled (2) and selected (4) control is in state 6. Tracking has no
// part in it.
UIControlState UIControl::state() const {
    unsigned long state = UIControlStateNormal;
    if (highlighted_) state |= UIControlStateHighlighted;
    if (!enabled_) state |= UIControlStateDisabled;
    if (selected_) state |= UIControlStateSelected;
    return static_cast<UIControlState>(state);
}

namespace uikit {

using objc::BOOL;
using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineControlMethods(objc::Class control) {
    define(
        control, "addTarget:action:forControlEvents:",
        +[](Id self, SEL, Id target, SEL action, unsigned long events) {
            // The name is read through the selector, so a null action has to be turned away here.
            if (action) receiver<UIControl>(self)->addTarget(target, action->name, events);
        },
        "v@:@:Q");
    define(
        control, "removeTarget:action:forControlEvents:",
        +[](Id self, SEL, Id target, SEL action, unsigned long events) {
            // Unlike when adding, a null action is a valid request here, so it is checked before
            // its name is read and then passed on.
            receiver<UIControl>(self)->removeTarget(target, action ? action->name : "", events);
        },
        "v@:@:Q");
    define(
        control, "isEnabled",
        +[](Id self, SEL) -> BOOL { return receiver<UIControl>(self)->isEnabled(); }, "c@:");
    define(
        control, "setEnabled:",
        +[](Id self, SEL, BOOL enabled) { receiver<UIControl>(self)->setEnabled(enabled); },
        "v@:c");
    define(
        control, "sendActionsForControlEvents:",
        +[](Id self, SEL, unsigned long events) {
            receiver<UIControl>(self)->sendActionsForControlEvents(events);
        },
        "v@:Q");
    define(
        control, "isTracking",
        +[](Id self, SEL) -> BOOL { return receiver<UIControl>(self)->isTracking(); }, "c@:");
}

} // namespace uikit
