#pragma once

// `CFLog`, which the phone's Core Foundation exports without declaring it: a tweak declares it so.

#include "CoreFoundation/CoreFoundation.h"

#include <cstdint>

extern "C" void CFLog(std::int32_t level, CFStringRef format, ...);
