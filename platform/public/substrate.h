#pragma once

// Cydia Substrate's method hook, which the runtime's own header declares too: both spellings reach
// the same function.

#include "objc/runtime.h"

using objc::MSHookMessageEx;
