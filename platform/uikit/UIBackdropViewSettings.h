#pragma once

// The settings of the private blur view: a style number and how it looks (blur radius, tint
// colour and how much of the tint covers the blurred background).
//
// Styles known here: 0 default (light), 2010 light, 2030 dark, 2060 ultra dark; any other style
// looks as the default does.

#include "platform/runtime/objc.h"
#include "platform/uikit/UIColor.h"

#include <memory>

class _UIBackdropViewSettings final : public objc::Object {
public:
    static constexpr const char* className = "_UIBackdropViewSettings";

    // `settingsForPrivateStyle:`.
    static std::shared_ptr<_UIBackdropViewSettings> settingsForPrivateStyle(long style);
    // `[[_UIBackdropViewSettings alloc] initWithDefaultValues]`: the default style.
    static std::shared_ptr<_UIBackdropViewSettings> defaultSettings();

    long style() const { return style_; }
    CGFloat blurRadius() const { return blurRadius_; }
    // Laid over the blurred background; its alpha is the share of the tint.
    std::shared_ptr<UIColor> colorTint() const { return colorTint_; }
    CGFloat saturation() const { return saturation_; }

    void applyStyle(long style);

private:
    long style_ = 0;
    CGFloat blurRadius_ = 20;
    std::shared_ptr<UIColor> colorTint_;
    CGFloat saturation_ = 1.8;
};
