#include "platform/uikit/UISlider.h"

#include "platform/uikit/registration.h"

#include <algorithm>

void UISlider::setValue(float value) {
    value_ = std::clamp(value, minimumValue_, maximumValue_);
}

void UISlider::setValue(float value, bool) {
    setValue(value);
}

// The maximum moves first because std::clamp needs its low bound no greater than its high one.
// From 0…1, a minimum of 2 gives 2…2 and value 2.
void UISlider::setMinimumValue(float minimum) {
    minimumValue_ = minimum;
    maximumValue_ = std::max(maximumValue_, minimum);
    setValue(value_);
}

// A maximum of 0.5 pulls a value of 0.8 down to 0.5.
void UISlider::setMaximumValue(float maximum) {
    maximumValue_ = maximum;
    minimumValue_ = std::min(minimumValue_, maximum);
    setValue(value_);
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineSliderMethods(objc::Class slider) {
    define(
        slider, "value", +[](Id self, SEL) { return receiver<UISlider>(self)->value(); }, "f@:");
    define(
        slider,
        "setValue:", +[](Id self, SEL, float value) { receiver<UISlider>(self)->setValue(value); },
        "v@:f");
    define(
        slider, "minimumValue",
        +[](Id self, SEL) { return receiver<UISlider>(self)->minimumValue(); }, "f@:");
    define(
        slider, "setMinimumValue:",
        +[](Id self, SEL, float value) { receiver<UISlider>(self)->setMinimumValue(value); },
        "v@:f");
    define(
        slider, "maximumValue",
        +[](Id self, SEL) { return receiver<UISlider>(self)->maximumValue(); }, "f@:");
    define(
        slider, "setMaximumValue:",
        +[](Id self, SEL, float value) { receiver<UISlider>(self)->setMaximumValue(value); },
        "v@:f");
    define(
        slider, "setMinimumTrackTintColor:",
        +[](Id self, SEL, Id color) {
            receiver<UISlider>(self)->setMinimumTrackTintColor(color.as<UIColor>());
        },
        "v@:@");
    define(
        slider, "setMaximumTrackTintColor:",
        +[](Id self, SEL, Id color) {
            receiver<UISlider>(self)->setMaximumTrackTintColor(color.as<UIColor>());
        },
        "v@:@");
    define(
        slider, "setThumbTintColor:",
        +[](Id self, SEL, Id color) {
            receiver<UISlider>(self)->setThumbTintColor(color.as<UIColor>());
        },
        "v@:@");
}

} // namespace uikit
