#pragma once

// An on/off switch: its state, and the colour its track takes when on (the system green unless
// set). A tap flips it and sends its value-changed actions.

#include "platform/uikit/UIControl.h"

class UISwitch final : public UIControl {
public:
    static constexpr const char* className = "UISwitch";

    // Always 51 × 31 points, as the platform draws it.
    void initWithFrame(CGRect frame) override;

    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }
    void setOn(bool on, bool) { setOn(on); }
    // None: the system green.
    std::shared_ptr<UIColor> onTintColor() const { return onTintColor_; }
    void setOnTintColor(std::shared_ptr<UIColor> color) { onTintColor_ = std::move(color); }

private:
    bool on_ = false;
    std::shared_ptr<UIColor> onTintColor_;
};
