#pragma once

// The named device profiles a script can start from, and the profile's form in the device folder
// (`.device/profile.json`), which the device writes and every simulated process reads.

#include "platform/foundation/environment.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct NamedProfile {
    std::string name;
    std::string description;
    platform::Profile profile;
};

// In the order `--help` lists them; the first is the default device.
const std::vector<NamedProfile>& namedProfiles();
std::optional<platform::Profile> findProfile(std::string_view name);
// The profile of a known hardware model ("iPhone9,1"), with its system and screen.
std::optional<platform::Profile> findProfileOfMachine(std::string_view machine);

nlohmann::json profileToJson(const platform::Profile& profile);
// Raises std::runtime_error for a document that is no profile.
platform::Profile profileFromJson(const nlohmann::json& document);

} // namespace sim
