#pragma once

// `dlopen` for a path on the device: the shared library at that place of the device is loaded
// (for good: a handle is never closed). The phone's is POSIX `dlopen()` of <dlfcn.h>; here it keeps
// the platform's namespace, so that the host's own `dlopen`, which loads plug-ins by host paths,
// stays what it is. The modes are POSIX's (the phone's and the host's alike).

#include <dlfcn.h>
#include <string>

namespace platform {

// The library's handle, or none when there is no loadable library at the device path.
void* dlopen(const char* devicePath, int mode);
// Why the last `dlopen` answered none.
std::string dlerror();

} // namespace platform
