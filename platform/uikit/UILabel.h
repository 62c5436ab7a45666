#pragma once

// A label: plain or attributed text in one font and colour. Setting the plain text drops any
// attributes set earlier; setting attributed text sets the plain text to its characters. Runs
// without a font attribute show in the label's font, runs without a colour in its text colour.

#include "UIKit/UIKitTypes.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIView.h"

class UILabel final : public UIView {
public:
    static constexpr const char* className = "UILabel";

    UILabel();

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // None until attributed text is set; a copy of what was set.
    std::shared_ptr<NSAttributedString> attributedText() const { return attributedText_; }
    void setAttributedText(const std::shared_ptr<NSAttributedString>& text);

    std::shared_ptr<UIFont> font() const { return font_; }
    // None restores the default, the system font of size 17.
    void setFont(std::shared_ptr<UIFont> font);
    std::shared_ptr<UIColor> textColor() const { return textColor_; }
    // None restores the default, black.
    void setTextColor(std::shared_ptr<UIColor> color);
    NSTextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(NSTextAlignment alignment) { textAlignment_ = alignment; }
    long numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(long lines) { numberOfLines_ = lines; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; }

    // The ranges (UTF-16) whose font attribute is bold.
    std::vector<NSRange> boldRanges() const;

private:
    std::string text_;
    std::shared_ptr<NSAttributedString> attributedText_;
    std::shared_ptr<UIFont> font_;
    std::shared_ptr<UIColor> textColor_;
    NSTextAlignment textAlignment_ = NSTextAlignmentNatural;
    long numberOfLines_ = 1;
    bool adjustsFontSizeToFitWidth_ = false;
};
