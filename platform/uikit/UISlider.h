#pragma once

// A slider: a float value kept between its minimum and maximum, with track and thumb tints. While
// a finger moves it, `isTracking` is YES and value-changed actions run at each movement.

#include "platform/uikit/UIControl.h"

class UISlider final : public UIControl {
public:
    static constexpr const char* className = "UISlider";

    float value() const { return value_; }
    // Clamped to minimum…maximum.
    void setValue(float value);
    void setValue(float value, bool animated);
    float minimumValue() const { return minimumValue_; }
    // Raises the maximum to it when needed and clamps the value.
    void setMinimumValue(float minimum);
    float maximumValue() const { return maximumValue_; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // None: drawn in the tint colour (minimum track) or the platform's greys.
    std::shared_ptr<UIColor> minimumTrackTintColor() const { return minimumTrackTintColor_; }
    void setMinimumTrackTintColor(std::shared_ptr<UIColor> color) {
        minimumTrackTintColor_ = std::move(color);
    }
    std::shared_ptr<UIColor> maximumTrackTintColor() const { return maximumTrackTintColor_; }
    void setMaximumTrackTintColor(std::shared_ptr<UIColor> color) {
        maximumTrackTintColor_ = std::move(color);
    }
    std::shared_ptr<UIColor> thumbTintColor() const { return thumbTintColor_; }
    void setThumbTintColor(std::shared_ptr<UIColor> color) { thumbTintColor_ = std::move(color); }

private:
    float value_ = 0;
    float minimumValue_ = 0;
    float maximumValue_ = 1;
    bool continuous_ = true;
    std::shared_ptr<UIColor> minimumTrackTintColor_;
    std::shared_ptr<UIColor> maximumTrackTintColor_;
    std::shared_ptr<UIColor> thumbTintColor_;
};
