#include "sim/process/injector.h"

#include "platform/foundation/plist.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <optional>

namespace sim {
namespace {

namespace fs = std::filesystem;

// Whether the filter lists `bundle`; none when the file is no filter property list.
std::optional<bool> filterLists(const fs::path& filter, const std::string& bundle) {
    std::optional<foundation::Value> root = foundation::readPropertyList(filter.string());
    if (!root || !root->dictionary()) return std::nullopt;
    foundation::Value listed = root->objectForKey("Filter").objectForKey("Bundles");
    const foundation::Array* bundles = listed.array();
    if (!bundles) return false;
    return std::any_of(bundles->begin(), bundles->end(), [&](const foundation::Value& item) {
        return item.isText() && *item.text() == bundle;
    });
}

std::vector<fs::path> filtersIn(const std::string& folder) {
    std::vector<fs::path> filters;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".plist") filters.push_back(entry.path());
    std::sort(filters.begin(), filters.end());
    return filters;
}

} // namespace

Injection injectPlugins(const std::string& folder, const std::string& bundleIdentifier) {
    Injection injection;
    for (const fs::path& filter : filtersIn(folder)) {
        std::string name = filter.stem().string();
        std::optional<bool> listed = filterLists(filter, bundleIdentifier);
        if (!listed) {
            injection.errors.push_back(name + ".plist is no filter property list");
            continue;
        }
        if (!*listed) continue;
        fs::path library = filter;
        library.replace_extension(".dylib");
        // Plug-ins stay loaded for the life of the process, as the host keeps them.
        if (!dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
            const char* why = dlerror();
            injection.errors.push_back("cannot load " + name +
                                       ".dylib: " + (why ? why : "unknown"));
            continue;
        }
        injection.plugins.push_back(name);
    }
    return injection;
}

} // namespace sim
