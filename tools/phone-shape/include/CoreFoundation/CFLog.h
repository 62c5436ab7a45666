#pragma once

// `CFLog`, which the phone's Core Foundation exports without declaring it: a tweak declares it so.
// The C++ overload hands each handle over as its `id` and takes no argument C's `...` cannot carry.

#include "CoreFoundation/CoreFoundation.h"
#include "objc/runtime.h"

#include <cstdint>
#include <type_traits>

extern "C" void CFLog(std::int32_t level, CFStringRef format, ...);

template <class... A>
requires(sizeof...(A) > 0) void CFLog(std::int32_t level, CFStringRef format, const A&... args) {
    static_assert((std::is_trivially_copyable_v<objc::detail::Raw<std::decay_t<A>>> && ...),
                  "CFLog passes C values and objects only");
    void (*const log)(std::int32_t, CFStringRef, ...) = &CFLog;
    log(level, format, objc::detail::toRaw(args)...);
}
