#pragma once

#include "UIKit/UIView.h"

namespace objc {

class UIGestureRecognizer : public NSObject {
public:
    static constexpr const char* className = "UIGestureRecognizer";
    using NSObject::NSObject;

    // `action` is sent to `target` (held weakly) with the recognizer as its argument.
    Id initWithTarget(const Id& target, SEL action) const {
        return send<"initWithTarget:action:", Id>(*this, target, action);
    }
    Id initWithTarget(const Id& target, const char* action) const {
        return initWithTarget(target, sel_registerName(action));
    }
    UIGestureRecognizerState state() const {
        return static_cast<UIGestureRecognizerState>(send<"state", long>(*this));
    }
    UIView view() const { return send<"view", Id>(*this); }
    CGPoint locationInView(const UIView& view) const {
        return send<"locationInView:", CGPoint>(*this, view);
    }
};

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr const char* className = "UITapGestureRecognizer";
    using UIGestureRecognizer::UIGestureRecognizer;
};

class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr const char* className = "UIPanGestureRecognizer";
    using UIGestureRecognizer::UIGestureRecognizer;

    void setMinimumNumberOfTouches(NSUInteger touches) const {
        send<"setMinimumNumberOfTouches:">(*this, touches);
    }
    void setMaximumNumberOfTouches(NSUInteger touches) const {
        send<"setMaximumNumberOfTouches:">(*this, touches);
    }
    CGPoint translationInView(const UIView& view) const {
        return send<"translationInView:", CGPoint>(*this, view);
    }
};

} // namespace objc
