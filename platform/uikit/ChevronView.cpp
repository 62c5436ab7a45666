/*
 * Keeps the chevron's state for C++ callers and forwards the runtime's sends to the same object,
 * so both routes read and write one set of fields.
 */
#include "platform/uikit/ChevronView.h"

#include "platform/runtime/objc.h"
#include "platform/uikit/registration.h"

const char* ChevronView::systemClassName() {
    // The newer name is asked for first, so it wins should both be registered.
    if (objc::objc_getClass("SBUIChevronView")) return "SBUIChevronView";
    if (objc::objc_getClass("SBChevronView")) return "SBChevronView";
    return "";
}

void ChevronView::setState(long state, bool animated) {
    state_ = state;
    stateChangeAnimated_ = animated;
}

namespace uikit {

using objc::BOOL;
using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineChevronMethods(objc::Class chevron) {
    // A null class is passed over with nothing defined.
    if (!chevron) return;
    define(
        chevron, "setState:animated:",
        +[](Id self, SEL, long state, BOOL animated) {
            receiver<ChevronView>(self)->setState(state, animated);
        },
        "v@:qc");
    define(
        chevron, "state", +[](Id self, SEL) { return receiver<ChevronView>(self)->state(); },
        "q@:");
    define(
        chevron, "setColor:",
        +[](Id self, SEL, Id color) { receiver<ChevronView>(self)->setColor(color.as<UIColor>()); },
        "v@:@");
}

} // namespace uikit
