#pragma once

#include "Foundation/NSString.h"
#include "UIKit/UIKitTypes.h"

namespace objc {

class UIDevice : public NSObject {
public:
    static constexpr const char* className = "UIDevice";
    using NSObject::NSObject;

    static UIDevice currentDevice() { return sendToClass<"currentDevice", Id>(className); }
    // "9.3.5", "10.2"…
    NSString systemVersion() const { return send<"systemVersion", Id>(*this); }
    UIUserInterfaceIdiom userInterfaceIdiom() const {
        return static_cast<UIUserInterfaceIdiom>(send<"userInterfaceIdiom", long>(*this));
    }
};

} // namespace objc
