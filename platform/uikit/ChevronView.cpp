#include "platform/uikit/ChevronView.h"

#include "platform/runtime/objc.h"

const char* ChevronView::systemClassName() {
    if (objc::objc_getClass("SBUIChevronView")) return "SBUIChevronView";
    if (objc::objc_getClass("SBChevronView")) return "SBChevronView";
    return "";
}

void ChevronView::setState(long state, bool animated) {
    state_ = state;
    stateChangeAnimated_ = animated;
}
