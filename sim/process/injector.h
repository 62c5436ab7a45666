#pragma once

// The code-injection host of a simulated process. Every plug-in in the device's
// `/Library/MobileSubstrate/DynamicLibraries` (a `NAME.dylib`, a `NAME.plist`, or both) is
// considered in the order of the names: its filter list, in any property-list form (XML, binary
// or the old text form), says where it loads:
//
//   Filter → Bundles      the process's bundle identifier is one of these
//   Filter → Executables  the process's executable is one of these
//   Filter → Classes      the process has a class of one of these names once its platform starts
//   Filter → Mode         "Any": one of the lists given matching suffices; otherwise every list
//                         given must match
//
// A plug-in whose filter matches has its `NAME.dylib` loaded, which runs its load-time routines.
// A plug-in without a filter list, or with one that cannot be read or names nothing, loads
// nowhere, and is skipped with the reason; so is one whose library does not load (a missing
// symbol, a library for another machine), the reason naming it by its path on the device and its
// symbols demangled.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Where the plug-ins are on the device, as a reason names them.
constexpr const char* pluginFolderOnDevice = "/Library/MobileSubstrate/DynamicLibraries";

// Far more than any filter list holds: a few lines.
constexpr std::uintmax_t filterListByteLimit = 1 << 20;
constexpr std::size_t filterListNameLimit = 10000;

struct SkippedPlugin {
    std::string plugin; // NAME
    std::string reason; // "it has no filter list (NAME.plist)"…
};

struct Injection {
    std::vector<std::string> plugins;   // names of the loaded plug-ins, in loading order
    std::vector<SkippedPlugin> skipped; // plug-ins that load nowhere, or did not load here
};

// The executable of a process: SpringBoard's is "SpringBoard"; any other process's is the last
// part of its bundle identifier ("com.example.app" runs "app").
std::string executableOf(const std::string& bundleIdentifier);

// Which plug-ins may load at all: every one, or (on a machine that cannot confine a package's
// code) only those named, the others skipped for `why`.
struct LoadPolicy {
    std::optional<std::vector<std::string>> only; // plug-in names; none: every plug-in
    std::string why;
    // With `only`, the device paths of the other code that may load (a pane's library).
    std::vector<std::string> code;
};

// `folder` is the host path of the plug-ins' folder; a missing folder injects nothing.
Injection injectPlugins(const std::string& folder, const std::string& bundleIdentifier,
                        const LoadPolicy& policy = {});

} // namespace sim
