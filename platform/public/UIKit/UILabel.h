#pragma once

#include "Foundation/NSAttributedString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIView.h"

namespace objc {

class UILabel : public UIView {
public:
    static constexpr const char* className = "UILabel";
    using UIView::UIView;

    NSString text() const { return send<"text", Id>(*this); }
    void setText(const NSString& text) const { send<"setText:">(*this, text); }
    NSAttributedString attributedText() const { return send<"attributedText", Id>(*this); }
    void setAttributedText(const NSAttributedString& text) const {
        send<"setAttributedText:">(*this, text);
    }
    UIFont font() const { return send<"font", Id>(*this); }
    void setFont(const UIFont& font) const { send<"setFont:">(*this, font); }
    UIColor textColor() const { return send<"textColor", Id>(*this); }
    void setTextColor(const UIColor& color) const { send<"setTextColor:">(*this, color); }
    NSInteger numberOfLines() const { return send<"numberOfLines", NSInteger>(*this); }
    void setNumberOfLines(NSInteger lines) const { send<"setNumberOfLines:">(*this, lines); }
    void setTextAlignment(NSTextAlignment alignment) const {
        send<"setTextAlignment:">(*this, static_cast<long>(alignment));
    }
};

} // namespace objc
