#include "platform/uikit/UILabel.h"

#include "platform/uikit/registration.h"

UILabel::UILabel() : font_(UIFont::systemFontOfSize(17)), textColor_(UIColor::blackColor()) {
    setUserInteractionEnabled(false);
}

void UILabel::setText(std::string text) {
    text_ = std::move(text);
    attributedText_.reset();
}

void UILabel::setAttributedText(const std::shared_ptr<NSAttributedString>& text) {
    attributedText_ = text ? text->copy() : nullptr;
    text_ = text ? text->string() : std::string();
}

void UILabel::setFont(std::shared_ptr<UIFont> font) {
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
}

void UILabel::setTextColor(std::shared_ptr<UIColor> color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
}

std::vector<NSRange> UILabel::boldRanges() const {
    std::vector<NSRange> ranges;
    if (!attributedText_) return ranges;
    for (const auto& run : attributedText_->runs()) {
        auto found = run.attributes.find(NSFontAttributeName);
        if (found == run.attributes.end()) continue;
        auto font = found->second.as<UIFont>();
        if (font && font->isBold()) ranges.push_back(run.range);
    }
    return ranges;
}
