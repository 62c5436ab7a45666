#include "platform/uikit/UIScrollView.h"

#include "platform/uikit/registration.h"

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

namespace uikit {

using objc::BOOL;
using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineScrollViewMethods(objc::Class scroll) {
    define(
        scroll, "contentSize",
        +[](Id self, SEL) { return receiver<UIScrollView>(self)->contentSize(); }, "{CGSize=dd}@:");
    define(
        scroll, "setContentSize:",
        +[](Id self, SEL, CGSize size) { receiver<UIScrollView>(self)->setContentSize(size); },
        "v@:{CGSize=dd}");
    define(
        scroll, "contentOffset",
        +[](Id self, SEL) { return receiver<UIScrollView>(self)->contentOffset(); },
        "{CGPoint=dd}@:");
    define(
        scroll, "setContentOffset:",
        +[](Id self, SEL, CGPoint offset) {
            receiver<UIScrollView>(self)->setContentOffset(offset);
        },
        "v@:{CGPoint=dd}");
    define(
        scroll, "setPagingEnabled:",
        +[](Id self, SEL, BOOL paging) { receiver<UIScrollView>(self)->setPagingEnabled(paging); },
        "v@:c");
    define(
        scroll, "setScrollsToTop:",
        +[](Id self, SEL, BOOL scrolls) { receiver<UIScrollView>(self)->setScrollsToTop(scrolls); },
        "v@:c");
    define(
        scroll, "setShowsHorizontalScrollIndicator:",
        +[](Id self, SEL, BOOL shows) {
            receiver<UIScrollView>(self)->setShowsHorizontalScrollIndicator(shows);
        },
        "v@:c");
    define(
        scroll, "setShowsVerticalScrollIndicator:",
        +[](Id self, SEL, BOOL shows) {
            receiver<UIScrollView>(self)->setShowsVerticalScrollIndicator(shows);
        },
        "v@:c");
}

} // namespace uikit
