#pragma once

// The device as one simulated process sees it: its root folder, its bundle, the device's profile.
// Absolute platform paths ("/Library/…", "/usr/sbin/ioreg") resolve inside the device root, so
// nothing a plug-in does reaches the host's own folders.

#include "Foundation/NSPathUtilities.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Profile {
    std::string systemVersion = "9.3.5";
    std::string machine = "iPhone6,2";
    double screenWidth = 320;
    double screenHeight = 568;
    std::string idiom = "phone";
    std::string timeZone = "UTC";
    // Platform classes this device lacks although its system version has them.
    std::vector<std::string> lacking;
    // Classes this device has although its system version lacks them: empty classes of NSObject.
    std::vector<std::string> adding;
    // Seeds the generators that must differ between devices yet repeat between runs (UUIDs).
    std::uint64_t seed = 1;
};

// Whether the device of `profile` has the platform class `name`: the major number of its system
// version decides, and the profile's `lacking` list takes classes away.
bool systemHasClass(const Profile& profile, std::string_view name);

class Environment {
public:
    static Environment& current();

    // The host folder that is the device's "/"; empty means the host's own root.
    std::string deviceRoot;
    std::string bundleIdentifier = "com.apple.springboard";
    Profile profile;
    // The simulated user's home, as a device path.
    std::string home = "/var/mobile";
    // On a machine that cannot confine a package's code: the only device paths whose code may
    // load, and why any other does not; none loads whatever it is asked to.
    std::optional<std::vector<std::string>> onlyCode;
    std::string onlyCodeWhy;

    // The host path of a device path.
    std::string hostPath(std::string_view devicePath) const;
};

} // namespace platform
