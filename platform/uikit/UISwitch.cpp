/*
 * Fixes the switch's size and exposes its state to the runtime.
 */
#include "platform/uikit/UISwitch.h"

#include "platform/uikit/registration.h"

void UISwitch::initWithFrame(CGRect frame) {
    // Only the origin asked for survives; the size is replaced before the base class stores it.
    frame.size = {51, 31};
    UIControl::initWithFrame(frame);
}

namespace uikit {

using objc::BOOL;
using objc::Id;
using objc::SEL;

void defineSwitchMethods(objc::Class cls) {
    define(
        cls, "isOn", +[](Id self, SEL) -> BOOL { return receiver<UISwitch>(self)->isOn(); }, "c@:");
    define(
        cls, "setOn:", +[](Id self, SEL, BOOL on) { receiver<UISwitch>(self)->setOn(on); }, "v@:c");
}

} // namespace uikit
