#include "platform/foundation/environment.h"

namespace platform {

Environment& Environment::current() {
    static Environment environment;
    return environment;
}

std::string Environment::hostPath(std::string_view devicePath) const {
    if (devicePath.empty() || devicePath.front() != '/' || deviceRoot.empty())
        return std::string(devicePath);
    std::string root = deviceRoot;
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root + std::string(devicePath);
}

std::string NSHomeDirectory() {
    return Environment::current().home;
}

std::string stringByAppendingPathComponent(std::string_view base, std::string_view component) {
    while (!component.empty() && component.front() == '/')
        component.remove_prefix(1);
    std::string joined(base);
    while (joined.size() > 1 && joined.back() == '/')
        joined.pop_back();
    if (component.empty()) return joined;
    if (joined.empty()) return std::string(component);
    if (joined.back() != '/') joined += '/';
    return joined + std::string(component);
}

} // namespace platform
