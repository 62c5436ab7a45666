/*
 * Scrolls by moving the origin of the view's bounds, either at once or inside a 0.3 second
 * ease-in-out animation.
 */
#include "platform/uikit/UIScrollView.h"

UIScrollView::UIScrollView() {
    setClipsToBounds(true);
}

void UIScrollView::setContentOffset(CGPoint offset) {
    setBounds({offset, bounds().size});
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    UIView::animateWithDuration(
        0.3, 0, UIViewAnimationOptionCurveEaseInOut, [&] { setContentOffset(offset); }, nullptr);
}
