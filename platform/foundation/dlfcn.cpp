#include "platform/foundation/dlfcn.h"

#include "platform/foundation/environment.h"

#include <string>

namespace platform {

void* dlopen(const char* devicePath, int mode) {
    if (!devicePath) return nullptr;
    std::string hostPath = Environment::current().hostPath(devicePath);
    // A relative name would be searched for on the host's library path, outside the device.
    if (hostPath.empty() || hostPath.front() != '/') return nullptr;
    return ::dlopen(hostPath.c_str(), (mode & RTLD_NOW) ? RTLD_NOW : RTLD_LAZY);
}

} // namespace platform
