#include "platform/uikit/UIScreen.h"

#include "platform/foundation/device_state.h"
#include "platform/foundation/environment.h"
#include "platform/uikit/registration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace {
std::shared_ptr<UIScreen>& mainScreenSlot() {
    static std::shared_ptr<UIScreen> screen;
    return screen;
}

// The Plus phones draw three pixels to the point; every other device of these systems two.
CGFloat scaleOfModel(std::string_view machine) {
    static constexpr std::string_view plusModels[] = {
        "iPhone7,1",                // iPhone 6 Plus
        "iPhone8,2",                // iPhone 6s Plus
        "iPhone9,2",  "iPhone9,4",  // iPhone 7 Plus
        "iPhone10,2", "iPhone10,5", // iPhone 8 Plus
    };
    return std::find(std::begin(plusModels), std::end(plusModels), machine) != std::end(plusModels)
               ? 3
               : 2;
}
} // namespace

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
    auto& screen = mainScreenSlot();
    if (!screen) {
        screen = uikit::instanceOf<UIScreen>();
        screen->scale_ = scaleOfModel(platform::Environment::current().profile.machine);
    }
    return screen;
}

CGRect UIScreen::bounds() const {
    const platform::Profile& profile = platform::Environment::current().profile;
    return CGRectMake(0, 0, profile.screenWidth, profile.screenHeight);
}

CGFloat UIScreen::brightness() const {
    std::optional<std::string> stored = platform::readDeviceState(kBrightnessDevicePath);
    if (!stored) return brightness_;
    // Written by this class alone, in full precision; anything else reads as the starting value.
    char* end = nullptr;
    double value = std::strtod(stored->c_str(), &end);
    return end != stored->c_str() && value >= 0 && value <= 1 ? value : kStartingBrightness;
}

void UIScreen::setBrightness(CGFloat brightness) {
    if (std::isnan(brightness)) return;
    brightness_ = std::clamp(brightness, 0.0, 1.0);
    char text[64];
    std::snprintf(text, sizeof text, "%.17g\n", brightness_);
    platform::writeDeviceState(kBrightnessDevicePath, text);
}

namespace uikit {
void resetScreen() {
    mainScreenSlot().reset();
}
} // namespace uikit

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineScreenMethods(objc::Class screen) {
    defineClass(
        screen, "mainScreen", +[](Id, SEL) -> Id { return UIScreen::mainScreen(); }, "@@:");
    define(
        screen, "bounds", +[](Id self, SEL) { return receiver<UIScreen>(self)->bounds(); },
        types("R@:"));
    define(
        screen, "brightness", +[](Id self, SEL) { return receiver<UIScreen>(self)->brightness(); },
        "d@:");
    define(
        screen, "setBrightness:",
        +[](Id self, SEL, CGFloat brightness) {
            receiver<UIScreen>(self)->setBrightness(brightness);
        },
        "v@:d");
    define(
        screen, "scale", +[](Id self, SEL) { return receiver<UIScreen>(self)->scale(); }, "d@:");
}

} // namespace uikit
