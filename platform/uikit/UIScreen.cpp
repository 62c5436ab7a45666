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
