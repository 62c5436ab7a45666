#pragma once

#include "UIKit/UIView.h"

namespace objc {

class UIScrollView : public UIView {
public:
    static constexpr const char* className = "UIScrollView";
    using UIView::UIView;

    CGSize contentSize() const { return send<"contentSize", CGSize>(*this); }
    void setContentSize(CGSize size) const { send<"setContentSize:">(*this, size); }
    CGPoint contentOffset() const { return send<"contentOffset", CGPoint>(*this); }
    void setContentOffset(CGPoint offset) const { send<"setContentOffset:">(*this, offset); }
    void setPagingEnabled(BOOL paging) const { send<"setPagingEnabled:">(*this, paging); }
    void setScrollsToTop(BOOL scrolls) const { send<"setScrollsToTop:">(*this, scrolls); }
    void setShowsHorizontalScrollIndicator(BOOL shows) const {
        send<"setShowsHorizontalScrollIndicator:">(*this, shows);
    }
    void setShowsVerticalScrollIndicator(BOOL shows) const {
        send<"setShowsVerticalScrollIndicator:">(*this, shows);
    }
};

} // namespace objc
