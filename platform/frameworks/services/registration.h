#pragma once

// The services group's part of setting a process up: the battery, Low Power Mode, the switches,
// the display, Activator and the system service, each starting as the device folder has it.

#include "platform/foundation/environment.h"

namespace frameworks {

void registerServiceClasses(const platform::Profile& profile);

} // namespace frameworks
