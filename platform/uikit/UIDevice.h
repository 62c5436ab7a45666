#pragma once

#include "UIKit/UIKitTypes.h"
#include "platform/foundation/value.h"

#include <memory>

// The device: its system version and idiom come from the device's profile.
class UIDevice final : public objc::Object {
public:
    static constexpr const char* className = "UIDevice";

    // The one device object of the process the platform set up last.
    static std::shared_ptr<UIDevice> currentDevice();

    // A text such as "9.3.5"; read it with `floatValue`.
    foundation::Value systemVersion() const;
    UIUserInterfaceIdiom userInterfaceIdiom() const;
};
