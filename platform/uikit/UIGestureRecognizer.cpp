#include "platform/uikit/UIGestureRecognizer.h"

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIView.h"

void UIGestureRecognizer::initWithTarget(const objc::Id& target, std::string_view action) {
    addTarget(target, action);
}

void UIGestureRecognizer::addTarget(const objc::Id& target, std::string_view action) {
    if (action.empty()) return;
    objc::SEL selector = objc::sel_registerName(action);
    for (const TargetAction& pair : targetActions_)
        if (pair.target.lock() == target && pair.action == selector) return;
    targetActions_.push_back({target, selector});
}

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
    willDeliver(state, screenPoint);
    screenLocation_ = screenPoint;
    numberOfTouches_ = touches;
    state_ = state;
    objc::Id sender = shared_from_this();
    for (const TargetAction& pair : std::vector(targetActions_))
        sendAction(pair.target.lock(), pair.action, sender);
    if (state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled ||
        state == UIGestureRecognizerStateFailed)
        numberOfTouches_ = 0;
}
