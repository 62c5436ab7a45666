#pragma once

#include "platform/runtime/objc.h"

// The process's application object: in SpringBoard an instance of `SpringBoard`.
class UIApplication final {
public:
    static objc::Id sharedApplication();
    // Set up by the platform for each process.
    static void setSharedApplication(objc::Id application);
};

void registerUIKitClasses();
