#pragma once

#include "UIKit/UIControl.h"

namespace objc {

class UISlider : public UIControl {
public:
    static constexpr const char* className = "UISlider";
    using UIControl::UIControl;

    float value() const { return send<"value", float>(*this); }
    void setValue(float value) const { send<"setValue:">(*this, value); }
    float minimumValue() const { return send<"minimumValue", float>(*this); }
    void setMinimumValue(float value) const { send<"setMinimumValue:">(*this, value); }
    float maximumValue() const { return send<"maximumValue", float>(*this); }
    void setMaximumValue(float value) const { send<"setMaximumValue:">(*this, value); }
    void setMinimumTrackTintColor(const UIColor& color) const {
        send<"setMinimumTrackTintColor:">(*this, color);
    }
    void setMaximumTrackTintColor(const UIColor& color) const {
        send<"setMaximumTrackTintColor:">(*this, color);
    }
    void setThumbTintColor(const UIColor& color) const { send<"setThumbTintColor:">(*this, color); }
};

} // namespace objc
