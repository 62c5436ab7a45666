#include "platform/uikit/UILabel.h"

#include "platform/uikit/registration.h"

UILabel::UILabel() : font_(UIFont::systemFontOfSize(17)), textColor_(UIColor::blackColor()) {
    // Touches are off by default, so `UIKitControl::tap` refuses a label until they are turned on.
    setUserInteractionEnabled(false);
}

void UILabel::setText(std::string text) {
    text_ = std::move(text);
    attributedText_.reset();
}

void UILabel::setAttributedText(const std::shared_ptr<NSAttributedString>& text) {
    // The copy shields the label from later edits to a mutable string. None clears both forms.
    attributedText_ = text ? text->copy() : nullptr;
    text_ = text ? text->string() : std::string();
}

void UILabel::setFont(std::shared_ptr<UIFont> font) {
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
}

void UILabel::setTextColor(std::shared_ptr<UIColor> color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
}

// Gives one range per bold run, in run order: runs of 5, 6 and 3 units with only the middle one
// bold give {5, 6}.
std::vector<NSRange> UILabel::boldRanges() const {
    std::vector<NSRange> ranges;
    if (!attributedText_) return ranges;
    for (const auto& run : attributedText_->runs()) {
        auto found = run.attributes.find(NSFontAttributeName);
        // A run without its own font is not counted, even when the label's font is bold.
        if (found == run.attributes.end()) continue;
        auto font = found->second.as<UIFont>();
        if (font && font->isBold()) ranges.push_back(run.range);
    }
    return ranges;
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineLabelMethods(objc::Class label) {
    define(
        label, "text", +[](Id self, SEL) { return boxText(receiver<UILabel>(self)->text()); },
        "@@:");
    define(
        label,
        "setText:", +[](Id self, SEL, Id text) { receiver<UILabel>(self)->setText(textOf(text)); },
        "v@:@");
    define(
        label, "attributedText",
        +[](Id self, SEL) -> Id { return receiver<UILabel>(self)->attributedText(); }, "@@:");
    define(
        label, "setAttributedText:",
        +[](Id self, SEL, Id text) {
            receiver<UILabel>(self)->setAttributedText(text.as<NSAttributedString>());
        },
        "v@:@");
    define(
        label, "font", +[](Id self, SEL) -> Id { return receiver<UILabel>(self)->font(); }, "@@:");
    define(
        label, "setFont:",
        +[](Id self, SEL, Id font) { receiver<UILabel>(self)->setFont(font.as<UIFont>()); },
        "v@:@");
    define(
        label, "textColor",
        +[](Id self, SEL) -> Id { return receiver<UILabel>(self)->textColor(); }, "@@:");
    define(
        label, "numberOfLines",
        +[](Id self, SEL) { return receiver<UILabel>(self)->numberOfLines(); }, "q@:");
    define(
        label, "setNumberOfLines:",
        +[](Id self, SEL, long lines) { receiver<UILabel>(self)->setNumberOfLines(lines); },
        "v@:q");
    define(
        label, "setTextAlignment:",
        +[](Id self, SEL, long alignment) {
            receiver<UILabel>(self)->setTextAlignment(static_cast<NSTextAlignment>(alignment));
        },
        "v@:q");
    define(
        label, "setTextColor:",
        +[](Id self, SEL, Id color) { receiver<UILabel>(self)->setTextColor(color.as<UIColor>()); },
        "v@:@");
}

} // namespace uikit
