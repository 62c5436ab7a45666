#pragma once

#include "UIKit/UIKitTypes.h"
#include "platform/runtime/objc.h"

// The process's application object: in SpringBoard an instance of `SpringBoard`. Its interface
// orientation (`activeInterfaceOrientation`, `statusBarOrientation`, also answered through the
// runtime) is the device's: it starts in portrait and the device turns it.
class UIApplication final {
public:
    static objc::Id sharedApplication();
    // Set up by the platform for each process.
    static void setSharedApplication(objc::Id application);

    static UIInterfaceOrientation activeInterfaceOrientation();
    static UIInterfaceOrientation statusBarOrientation();
    // The device's side. Any number is kept as it is, as the platform passes it on.
    static void setInterfaceOrientation(long orientation);
};
