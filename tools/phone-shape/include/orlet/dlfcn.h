#pragma once

// The plug-ins' spelling of `dlopen`, on the phone: POSIX's, whose paths are the device's own.

#include <dlfcn.h>
#include <string>

namespace platform {

inline void* dlopen(const char* devicePath, int mode) {
    return ::dlopen(devicePath, mode);
}

inline std::string dlerror() {
    const char* why = ::dlerror();
    return why ? why : "";
}

} // namespace platform
