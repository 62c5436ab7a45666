/*
 * Maps device paths to places under the device root and decides from a profile which platform
 * classes a device has. The path functions work on text alone and never touch the disk, so a path
 * need not exist. The class check asks the profile's list of missing classes first and then
 * compares the major system version with fixed thresholds. Path mapping and the home folder read
 * the one Environment of the process, while the class check uses just the profile it is given.
 */
#include "platform/foundation/environment.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {

Environment& Environment::current() {
    static Environment environment;
    return environment;
}

std::string Environment::hostPath(std::string_view devicePath) const {
    // An empty or relative path, or any path while no root is set, comes back unchanged, with its
    // ".." parts still in it.
    if (devicePath.empty() || devicePath.front() != '/' || deviceRoot.empty())
        return std::string(devicePath);
    // ".." stops at the device's "/", as it does at a real root, so no path leaves the device.
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (start <= devicePath.size()) {
        // Without a further slash, end is the size, so start becomes size + 1 and the loop stops.
        std::size_t end = std::min(devicePath.find('/', start), devicePath.size());
        std::string_view component = devicePath.substr(start, end - start);
        if (component == "..") {
            if (!components.empty()) components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }
    // With the root "/tmp/dev/", the path "/a/./b/../../../c" keeps just "c" and gives
    // "/tmp/dev/c".
    std::string path = deviceRoot;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    for (std::string_view component : components)
        path += "/" + std::string(component);
    // The device's "/" keeps its slash, which also avoids an empty result when the root is nothing
    // but slashes.
    return components.empty() ? path + "/" : path;
}

namespace {

struct Version {
    int major = 0;
    int minor = 0;
};

Version versionOf(const Profile& profile) {
    Version version;
    // "9.3.5" gives 9 and 3; a text that does not start with a number leaves 0, below each
    // threshold.
    std::sscanf(profile.systemVersion.c_str(), "%d.%d", &version.major, &version.minor);
    return version;
}

bool atLeast(Version version, int major) {
    return version.major >= major;
}

} // namespace

bool systemHasClass(const Profile& profile, std::string_view name) {
    for (const std::string& lacking : profile.lacking)
        if (lacking == name) return false;
    Version version = versionOf(profile);
    if (name == "SBAwayController") return !atLeast(version, 7);
    if (name == "SBLockScreenManager" || name == "SBLockScreenViewController" ||
        name == "SBLockScreenNotificationListController")
        return atLeast(version, 7);
    if (name == "SBBannerController" || name == "SBChevronView") return !atLeast(version, 10);
    if (name == "_CDBatterySaver") return atLeast(version, 9);
    if (name == "SBUIChevronView" || name == "SBNCNotificationDispatcher" ||
        name == "NCBulletinNotificationSource" || name == "NCNotificationLongLookViewController" ||
        name == "_NCNotificationViewControllerView" || name == "UIInterfaceAction")
        return atLeast(version, 10);
    // A name without a threshold counts as present.
    return true;
}

std::string NSHomeDirectory() {
    return Environment::current().home;
}

std::string stringByAppendingPathComponent(std::string_view base, std::string_view component) {
    while (!component.empty() && component.front() == '/')
        component.remove_prefix(1);
    std::string joined(base);
    // The size test keeps a base of "/" whole: "/" and "a" give "/a", "/a//" and "/b" give "/a/b".
    while (joined.size() > 1 && joined.back() == '/')
        joined.pop_back();
    if (component.empty()) return joined;
    if (joined.empty()) return std::string(component);
    if (joined.back() != '/') joined += '/';
    return joined + std::string(component);
}

} // namespace platform
