#pragma once

// The Core Foundation names the platform's C functions pass around:
// CoreFoundation/CoreFoundation.h, the public header a plug-in includes.

#include "CoreFoundation/CoreFoundation.h"
#include "platform/runtime/objc.h"
