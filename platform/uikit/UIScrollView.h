/*
 * Keeps the settings of a scrollable view, while the scroll position itself lives in the bounds
 * inherited from UIView. Reading the offset reads the bounds origin, so a direct setBounds scrolls
 * too. The other setters just record their value: none of them moves the content or asks for
 * layout.
 */
#pragma once

// A scroll view: its content offset is the origin of its bounds, so subviews show shifted by it.

#include "platform/uikit/UIView.h"

class UIScrollView final : public UIView {
public:
    static constexpr const char* className = "UIScrollView";

    UIScrollView();

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size) { contentSize_ = size; }
    CGPoint contentOffset() const { return bounds().origin; }
    // Keeps the bounds size, so subviews are not resized. The offset is not limited to the content
    // size. With offset {0, 100}, a subview at y 150 shows 50 points below the top edge.
    void setContentOffset(CGPoint offset);
    void setContentOffset(CGPoint offset, bool animated);
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets insets) { contentInset_ = insets; }

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool paging) { pagingEnabled_ = paging; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalScrollIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalScrollIndicator_ = shows; }

private:
    CGSize contentSize_;
    UIEdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    bool scrollsToTop_ = true;
    bool bounces_ = true;
    bool showsHorizontalScrollIndicator_ = true;
    bool showsVerticalScrollIndicator_ = true;
};
