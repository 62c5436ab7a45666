#pragma once

#include "UIKit/UIView.h"

namespace objc {

class UIControl : public UIView {
public:
    static constexpr const char* className = "UIControl";
    using UIView::UIView;

    // `action` is sent to `target` (held weakly) for each of `events`.
    void addTarget(const Id& target, SEL action, NSUInteger events) const {
        send<"addTarget:action:forControlEvents:">(*this, target, action, events);
    }
    void addTarget(const Id& target, const char* action, NSUInteger events) const {
        addTarget(target, sel_registerName(action), events);
    }
    void removeTarget(const Id& target, SEL action, NSUInteger events) const {
        send<"removeTarget:action:forControlEvents:">(*this, target, action, events);
    }
    // While a finger that began on the control is down.
    BOOL isTracking() const { return send<"isTracking", BOOL>(*this); }
    BOOL isEnabled() const { return send<"isEnabled", BOOL>(*this); }
    void setEnabled(BOOL enabled) const { send<"setEnabled:">(*this, enabled); }
};

} // namespace objc
