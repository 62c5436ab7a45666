#pragma once

// The device's battery as SpringBoard sees it: `SBUIController` and the battery status dictionary.

#include "platform/foundation/environment.h"

namespace frameworks {

void registerBatteryClasses(const platform::Profile& profile);

} // namespace frameworks
