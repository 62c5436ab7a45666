#pragma once

// `dlopen` for a path on the device: the real shared library at that place in the device folder
// is loaded (into this process, for good: a handle is never closed). Kept in the platform's
// namespace so that the host's own `dlopen`, which the injection host uses with host paths, stays
// what it is. The modes are the host's RTLD_LAZY and RTLD_NOW, which have the platform's values.

#include <dlfcn.h>
#include <string>

namespace platform {

// The library's handle, or none when there is no loadable library at the device path.
void* dlopen(const char* devicePath, int mode);
// Why the last `dlopen` answered none.
std::string dlerror();

} // namespace platform
