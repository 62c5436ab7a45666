/*
 * Gives the field a default font and colour, restores them when none is passed, and exposes the
 * text to the runtime.
 */
#include "platform/uikit/UITextField.h"

#include "platform/uikit/registration.h"

UITextField::UITextField()
    : font_(UIFont::systemFontOfSize(17)), textColor_(UIColor::blackColor()) {}

void UITextField::setFont(std::shared_ptr<UIFont> font) {
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
}

void UITextField::setTextColor(std::shared_ptr<UIColor> color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime passes text as objects, so boxText and textOf convert from and to the std::string
// the field stores.
void defineTextFieldMethods(objc::Class cls) {
    define(
        cls, "text", +[](Id self, SEL) { return boxText(receiver<UITextField>(self)->text()); },
        "@@:");
    define(
        cls, "setText:",
        +[](Id self, SEL, Id text) { receiver<UITextField>(self)->setText(textOf(text)); }, "v@:@");
}

} // namespace uikit
