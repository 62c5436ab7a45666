/*
 * Picks the toggle identifiers out of a preferences value, keeping stored order and duplicates,
 * and falls back to a fixed list when it finds none.
 */
#include "common/switches.h"

namespace {

const std::vector<std::string> kDefaultSwitches = {
    "com.a3tweaks.switch.airplane-mode", "com.a3tweaks.switch.wifi",
    "com.a3tweaks.switch.bluetooth",     "com.a3tweaks.switch.do-not-disturb",
    "com.a3tweaks.switch.rotation-lock",
};

} // namespace

std::vector<std::string> enabledSwitchesIn(const foundation::Value& preferences) {
    std::vector<std::string> identifiers;
    const foundation::Value enabled = preferences.objectForKey("EnabledIdentifiers");
    if (const auto* list = enabled.array())
        for (const foundation::Value& entry : *list)
            if (const std::string* identifier = entry.text()) identifiers.push_back(*identifier);
    // A list with no text entries also ends up empty here and gets the defaults.
    return identifiers.empty() ? kDefaultSwitches : identifiers;
}
