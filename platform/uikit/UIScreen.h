#pragma once

// The device's main screen: bounds in points from the device's profile (which may report them in
// landscape), the scale of its pixels (by the model: 3 on the Plus phones, 2 on the others), and
// the display brightness from 0 to 1. The brightness is the device's, as its one screen has one:
// kept in the device folder, so every process reads what another set (a process without a device
// folder keeps it in memory).

#include "platform/runtime/objc.h"
#include "platform/uikit/CGGeometry.h"

#include <memory>

// Where the device keeps its screen's brightness, as a device path.
inline constexpr const char* kBrightnessDevicePath = "/.device/brightness";
inline constexpr CGFloat kStartingBrightness = 0.5;

class UIScreen final : public objc::Object {
public:
    static constexpr const char* className = "UIScreen";

    static std::shared_ptr<UIScreen> mainScreen();

    CGRect bounds() const;
    CGFloat scale() const { return scale_; }
    CGFloat brightness() const;
    // Clamped to 0…1.
    void setBrightness(CGFloat brightness);

    // The device's side: the scale pictures are drawn at.
    void setScale(CGFloat scale) { scale_ = scale; }

private:
    friend void registerUIKitClasses();
    CGFloat scale_ = 2;
    CGFloat brightness_ = kStartingBrightness;
};
