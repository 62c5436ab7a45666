/*
 * Keeps a fixed table of device profiles, finds entries in it by short name or by hardware model,
 * and converts a profile to and from JSON. Both lookups walk the same table in order and hand out
 * copies, so a caller can change its profile without touching the table. The two conversions
 * mirror each other: each key that one writes, the other requires.
 */
#include "sim/ipc/profiles.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace sim {
namespace {

// Sets only what differs between the table's devices; time zone, lacking, adding and seed keep the
// defaults of platform::Profile.
platform::Profile makeProfile(std::string version, std::string machine, double width, double height,
                              std::string idiom = "phone") {
    platform::Profile profile;
    profile.systemVersion = std::move(version);
    profile.machine = std::move(machine);
    profile.screenWidth = width;
    profile.screenHeight = height;
    profile.idiom = std::move(idiom);
    return profile;
}

} // namespace

const std::vector<NamedProfile>& namedProfiles() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good.
    static const std::vector<NamedProfile> profiles = {
        {"iphone5s", "iPhone 5s, iOS 9.3.5", makeProfile("9.3.5", "iPhone6,2", 320, 568)},
        {"iphone6", "iPhone 6, iOS 9.3.5", makeProfile("9.3.5", "iPhone7,2", 375, 667)},
        {"iphone6plus", "iPhone 6 Plus, iOS 9.3.5", makeProfile("9.3.5", "iPhone7,1", 414, 736)},
        {"iphone7", "iPhone 7, iOS 10.3.1", makeProfile("10.3.1", "iPhone9,1", 375, 667)},
        {"ipodtouch6", "iPod touch (6th generation), iOS 9.3.5",
         makeProfile("9.3.5", "iPod7,1", 320, 568)},
        {"ipadair2", "iPad Air 2, iOS 9.3.5", makeProfile("9.3.5", "iPad5,3", 768, 1024, "pad")},
    };
    return profiles;
}

// The match is exact, case included: "iphone7" gives 10.3.1 at 375 by 667, "iPhone7" gives none.
std::optional<platform::Profile> findProfile(std::string_view name) {
    for (const NamedProfile& named : namedProfiles())
        if (named.name == name) return named.profile;
    return std::nullopt;
}

// The first entry of a model wins, so a second entry for the same model would be found only by its
// name.
std::optional<platform::Profile> findProfileOfMachine(std::string_view machine) {
    for (const NamedProfile& named : namedProfiles())
        if (named.profile.machine == machine) return named.profile;
    return std::nullopt;
}

nlohmann::json profileToJson(const platform::Profile& profile) {
    return {
        {"systemVersion", profile.systemVersion},
        {"machine", profile.machine},
        {"screen", {profile.screenWidth, profile.screenHeight}},
        {"idiom", profile.idiom},
        {"timeZone", profile.timeZone},
        {"lacking", profile.lacking},
        {"adding", profile.adding},
        {"seed", profile.seed},
    };
}

platform::Profile profileFromJson(const nlohmann::json& document) {
    try {
        platform::Profile profile;
        profile.systemVersion = document.at("systemVersion").get<std::string>();
        profile.machine = document.at("machine").get<std::string>();
        // The screen is an array with the width first, as profileToJson writes it: [320, 568] for
        // "iphone5s".
        profile.screenWidth = document.at("screen").at(0).get<double>();
        profile.screenHeight = document.at("screen").at(1).get<double>();
        profile.idiom = document.at("idiom").get<std::string>();
        profile.timeZone = document.at("timeZone").get<std::string>();
        profile.lacking = document.at("lacking").get<std::vector<std::string>>();
        profile.adding = document.at("adding").get<std::vector<std::string>>();
        profile.seed = document.at("seed").get<std::uint64_t>();
        return profile;
    } catch (const nlohmann::json::exception& error) {
        // A missing key and a value of the wrong type both end here, so callers have one exception
        // type to handle.
        throw std::runtime_error(std::string("not a device profile: ") + error.what());
    }
}

} // namespace sim
