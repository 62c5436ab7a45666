#pragma once

#include "Foundation/NSObject.h"
#include "UIKit/UIKitTypes.h"

namespace objc {

// The process's application object: in SpringBoard, the SpringBoard instance.
class UIApplication : public NSObject {
public:
    static constexpr const char* className = "UIApplication";
    using NSObject::NSObject;

    static UIApplication sharedApplication() {
        return sendToClass<"sharedApplication", Id>(className);
    }
    UIInterfaceOrientation statusBarOrientation() const {
        return static_cast<UIInterfaceOrientation>(send<"statusBarOrientation", long>(*this));
    }
};

} // namespace objc
