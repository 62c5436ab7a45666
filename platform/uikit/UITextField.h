#pragma once

// A one-line field of text the user types into: its text in one font, colour and alignment.
// Typing sends editing-changed actions; ending the edit (return) sends editing-did-end.

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

#include <string>

inline constexpr unsigned long UIControlEventEditingChanged = 1 << 17;
inline constexpr unsigned long UIControlEventEditingDidEnd = 1 << 18;

class UITextField final : public UIControl {
public:
    static constexpr const char* className = "UITextField";

    UITextField();

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    std::shared_ptr<UIFont> font() const { return font_; }
    // None restores the default, the system font of size 17.
    void setFont(std::shared_ptr<UIFont> font);
    std::shared_ptr<UIColor> textColor() const { return textColor_; }
    // None restores the default, black.
    void setTextColor(std::shared_ptr<UIColor> color);
    NSTextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(NSTextAlignment alignment) { textAlignment_ = alignment; }

private:
    std::string text_;
    std::shared_ptr<UIFont> font_;
    std::shared_ptr<UIColor> textColor_;
    NSTextAlignment textAlignment_ = NSTextAlignmentNatural;
};
