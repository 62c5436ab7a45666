#pragma once

// The user's home and path joining, as texts: the plug-ins' spelling of Foundation's
// `NSHomeDirectory()` and `stringByAppendingPathComponent:`. The platform implements them.

#include <string>
#include <string_view>

namespace platform {

// The user's home, as a device path.
std::string NSHomeDirectory();
// Joins with exactly one separator.
std::string stringByAppendingPathComponent(std::string_view base, std::string_view component);

} // namespace platform
