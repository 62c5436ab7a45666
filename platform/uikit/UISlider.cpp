#include "platform/uikit/UISlider.h"

#include <algorithm>

void UISlider::setValue(float value) {
    value_ = std::clamp(value, minimumValue_, maximumValue_);
}

void UISlider::setValue(float value, bool) {
    setValue(value);
}

void UISlider::setMinimumValue(float minimum) {
    minimumValue_ = minimum;
    maximumValue_ = std::max(maximumValue_, minimum);
    setValue(value_);
}

void UISlider::setMaximumValue(float maximum) {
    maximumValue_ = maximum;
    minimumValue_ = std::min(minimumValue_, maximum);
    setValue(value_);
}
