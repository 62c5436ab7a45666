#include "platform/foundation/dlfcn.h"

#include "platform/foundation/environment.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform {

namespace {
std::string refusal; // why the last dlopen refused, for dlerror
} // namespace

void* dlopen(const char* devicePath, int mode) {
    if (!devicePath) return nullptr;
    refusal.clear();
    const Environment& environment = Environment::current();
    if (environment.onlyCode &&
        std::find(environment.onlyCode->begin(), environment.onlyCode->end(), devicePath) ==
            environment.onlyCode->end()) {
        refusal = environment.onlyCodeWhy;
        return nullptr;
    }
    std::string hostPath = Environment::current().hostPath(devicePath);
    // A relative name would be searched for on the host's library path, outside the device.
    if (hostPath.empty() || hostPath.front() != '/') return nullptr;
    return ::dlopen(hostPath.c_str(), (mode & RTLD_NOW) ? RTLD_NOW : RTLD_LAZY);
}

std::string dlerror() {
    if (!refusal.empty()) return std::exchange(refusal, std::string());
    const char* why = ::dlerror();
    return why ? why : "";
}

} // namespace platform
