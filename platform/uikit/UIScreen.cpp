#include "platform/uikit/UIScreen.h"

#include "platform/foundation/environment.h"
#include "platform/uikit/registration.h"

#include <algorithm>

namespace {
std::shared_ptr<UIScreen>& mainScreenSlot() {
    static std::shared_ptr<UIScreen> screen;
    return screen;
}
} // namespace

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
    auto& screen = mainScreenSlot();
    if (!screen) screen = uikit::instanceOf<UIScreen>();
    return screen;
}

CGRect UIScreen::bounds() const {
    const platform::Profile& profile = platform::Environment::current().profile;
    return CGRectMake(0, 0, profile.screenWidth, profile.screenHeight);
}

void UIScreen::setBrightness(CGFloat brightness) {
    brightness_ = std::clamp(brightness, 0.0, 1.0);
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
