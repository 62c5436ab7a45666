#pragma once

// The grabber's chevron: SBUIChevronView on iOS 10, SBChevronView on iOS 9; the same messages.

#include "UIKit/UIView.h"

namespace objc {

class SBUIChevronView : public UIView {
public:
    static constexpr const char* className = "SBUIChevronView";
    static constexpr const char* iOS9ClassName = "SBChevronView";
    using UIView::UIView;

    // 0 flat, 1 pointing; animated or at once.
    void setState(NSInteger state, BOOL animated) const {
        send<"setState:animated:">(*this, state, animated);
    }
    void setColor(const UIColor& color) const { send<"setColor:">(*this, color); }
};

} // namespace objc
