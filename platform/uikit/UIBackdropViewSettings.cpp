/*
 * Turns a style number into a blur radius, tint and saturation by looking it up in a fixed table.
 * Both factories and the two runtime methods end in applyStyle, which overwrites the whole look at
 * once, so an existing settings object can be given another style without keeping anything from
 * the old one.
 */
#include "platform/uikit/UIBackdropViewSettings.h"

#include "platform/uikit/registration.h"

namespace {

struct StyleLook {
    long style;
    CGFloat blurRadius;
    RGBA tint;
    CGFloat saturation;
};

// How each private style looks: light styles wash the blur with white, dark ones with black.
constexpr StyleLook styleLooks[] = {
    {0, 20, {1, 1, 1, 0.3}, 1.8},
    {2010, 30, {0.97, 0.97, 0.97, 0.7}, 1.8},
    {2030, 30, {0.11, 0.11, 0.11, 0.73}, 1.6},
    {2060, 30, {0, 0, 0, 0.85}, 1.4},
};

} // namespace

std::shared_ptr<_UIBackdropViewSettings>
_UIBackdropViewSettings::settingsForPrivateStyle(long style) {
    auto settings = uikit::instanceOf<_UIBackdropViewSettings>();
    settings->applyStyle(style);
    return settings;
}

std::shared_ptr<_UIBackdropViewSettings> _UIBackdropViewSettings::defaultSettings() {
    return settingsForPrivateStyle(0);
}

void _UIBackdropViewSettings::applyStyle(long style) {
    // Row 0 doubles as the fallback, so the default look has to stay first. Style 2020, for
    // example, matches no row and gets radius 20 with the light tint, yet style() still answers
    // 2020 because the number is stored as given.
    const StyleLook* look = &styleLooks[0];
    for (const StyleLook& row : styleLooks)
        if (row.style == style) look = &row;
    style_ = style;
    blurRadius_ = look->blurRadius;
    colorTint_ = UIColor::colorWithRGBA(look->tint);
    saturation_ = look->saturation;
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineBackdropSettingsMethods(objc::Class settings) {
    defineClass(
        settings, "settingsForPrivateStyle:",
        +[](Id, SEL, long style) -> Id {
            return _UIBackdropViewSettings::settingsForPrivateStyle(style);
        },
        "@@:q");
    define(
        settings, "initWithDefaultValues",
        +[](Id self, SEL) -> Id {
            receiver<_UIBackdropViewSettings>(self)->applyStyle(0);
            return self;
        },
        "@@:");
}

} // namespace uikit
