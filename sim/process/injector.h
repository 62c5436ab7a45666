#pragma once

// The code-injection host of a simulated process: every `NAME.plist` in the device's
// `/Library/MobileSubstrate/DynamicLibraries` whose `Filter` → `Bundles` lists this process's
// bundle has its `NAME.dylib` loaded, in the order of the names. Loading runs the plug-in's
// load-time routines.

#include <string>
#include <vector>

namespace sim {

struct Injection {
    std::vector<std::string> plugins; // names of the loaded plug-ins, in loading order
    std::vector<std::string> errors;  // what could not be read or loaded
};

// `folder` is the host path of the plug-ins' folder; a missing folder injects nothing.
Injection injectPlugins(const std::string& folder, const std::string& bundleIdentifier);

} // namespace sim
