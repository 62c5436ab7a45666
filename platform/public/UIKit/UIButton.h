#pragma once

#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"

namespace objc {

class UIButton : public UIControl {
public:
    static constexpr const char* className = "UIButton";
    using UIControl::UIControl;

    static UIButton buttonWithType(UIButtonType type) {
        return sendToClass<"buttonWithType:", Id>(className, static_cast<long>(type));
    }
    void setTitle(const NSString& title, NSUInteger state) const {
        send<"setTitle:forState:">(*this, title, state);
    }
    NSString titleForState(NSUInteger state) const {
        return send<"titleForState:", Id>(*this, state);
    }
    void setTitleColor(const UIColor& color, NSUInteger state) const {
        send<"setTitleColor:forState:">(*this, color, state);
    }
    void setImage(const UIImage& image, NSUInteger state) const {
        send<"setImage:forState:">(*this, image, state);
    }
    UILabel titleLabel() const { return send<"titleLabel", Id>(*this); }
    void setContentEdgeInsets(UIEdgeInsets insets) const {
        send<"setContentEdgeInsets:">(*this, insets);
    }
};

} // namespace objc
