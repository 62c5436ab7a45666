#pragma once

// SpringBoard's grabber chevron, registered as "SBChevronView" before system 10.0 and as
// "SBUIChevronView" from 10.0 on (only the name the system has exists). State 0 is a flat bar,
// state 1 a chevron pointing down; `setState:animated:` and `setColor:` are also in the runtime.

#include "platform/uikit/UIView.h"

class ChevronView final : public UIView {
public:
    // The class name this system gives the chevron ("SBUIChevronView" or
    // "SBChevronView"); empty when it has neither.
    static const char* systemClassName();

    long state() const { return state_; }
    void setState(long state, bool animated);
    // Whether the last change of state asked for animation; the change takes effect at once.
    bool stateChangeAnimated() const { return stateChangeAnimated_; }
    std::shared_ptr<UIColor> color() const { return color_; }
    void setColor(std::shared_ptr<UIColor> color) { color_ = std::move(color); }

private:
    long state_ = 0;
    bool stateChangeAnimated_ = false;
    std::shared_ptr<UIColor> color_;
};
