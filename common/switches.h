#pragma once

// Which system toggles a surface offers, in order: the user's "EnabledIdentifiers" from the
// preferences, or, when that list is absent or empty, the five Flipswitch switches every surface
// starts with. Shared by the alert window, the long look and the banner view.

#include "Foundation/value.h"

#include <string>
#include <vector>

// The switch identifiers of a preferences dictionary (none or any value reads as no list);
// entries that are not texts are left out.
std::vector<std::string> enabledSwitchesIn(const foundation::Value& preferences);
