#pragma once

// Sets up this process's platform for the device: a fresh runtime holding exactly the classes the
// device's system has, fresh singletons, the main queue and the notification centres.

#include "platform/foundation/environment.h"

#include <string>

namespace platform {

void setUp(const Profile& profile, std::string deviceRoot, std::string bundleIdentifier);

} // namespace platform
