#include "sim/process/injector.h"

#include "platform/foundation/plist.h"
#include "platform/runtime/objc.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace sim {
namespace {

namespace fs = std::filesystem;

// What a filter list says: the lists it gives (none when absent) and its mode.
struct Filter {
    // Absent and empty differ: an absent list is not tested, while an empty one is tested and
    // holds for no process.
    std::optional<std::vector<std::string>> bundles, executables, classes;
    // False asks that every list given holds; true is content with one.
    bool any = false;
};

// The kind of a value, as a reason names it.
std::string kindOf(const foundation::Value& value) {
    switch (value.kind()) {
    case foundation::Value::Kind::Boolean:
        return "a boolean";
    case foundation::Value::Kind::Integer:
    case foundation::Value::Kind::Real:
        return "a number";
    case foundation::Value::Kind::Text:
        return "a text";
    case foundation::Value::Kind::Date:
        return "a date";
    case foundation::Value::Kind::Data:
        return "data";
    case foundation::Value::Kind::Array:
        return "an array";
    case foundation::Value::Kind::Dictionary:
        return "a dictionary";
    default:
        return "nothing";
    }
}

// A list of names under Filter, or why it is no such list.
std::variant<std::optional<std::vector<std::string>>, std::string>
namesOf(const foundation::Value& filter, const char* key) {
    foundation::Value listed = filter.objectForKey(key);
    // An absent key is no error: the first alternative holds an empty optional. The second
    // alternative, a string, is always a reason for refusal.
    if (listed.isNone()) return std::optional<std::vector<std::string>>();
    std::string where = std::string("Filter → ") + key;
    const foundation::Array* items = listed.array();
    if (!items) return where + " is " + kindOf(listed) + ", not an array of texts";
    // Checked before any name is copied; a list of exactly the limit passes.
    if (items->size() > filterListNameLimit)
        return where + " lists more than " + std::to_string(filterListNameLimit) + " names";
    std::vector<std::string> names;
    for (const foundation::Value& item : *items) {
        // One item of another kind refuses the whole list, so a filter is never applied in part.
        if (!item.isText()) return where + " holds " + kindOf(item) + ", not only texts";
        names.push_back(*item.text());
    }
    return std::optional<std::vector<std::string>>(std::move(names));
}

// The filter of `NAME.plist`, or why it has none.
std::variant<Filter, std::string> readFilter(const fs::path& path) {
    std::string file = path.filename().string();
    std::error_code error;
    std::uintmax_t size = fs::file_size(path, error);
    if (error) return file + " cannot be read: " + error.message();
    if (size > filterListByteLimit)
        return file + " is larger than " + std::to_string(filterListByteLimit) + " bytes";
    // No more than the limit and a byte is read, should the file have grown since.
    std::ifstream input(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(filterListByteLimit + 1);
    input.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (input.bad() || (!input && !input.eof())) return file + " cannot be read";
    bytes.resize(static_cast<std::size_t>(input.gcount()));
    if (bytes.size() > filterListByteLimit)
        return file + " is larger than " + std::to_string(filterListByteLimit) + " bytes";
    foundation::PropertyListReading reading = foundation::readPropertyListBytes(bytes);
    if (!reading.value) return file + " is no property list: " + reading.error;
    if (!reading.value->dictionary())
        return file + "'s root is " + kindOf(*reading.value) + ", not a dictionary";
    foundation::Value filter = reading.value->objectForKey("Filter");
    if (!filter.dictionary())
        return file + (filter.isNone() ? " has no Filter dictionary"
                                       : "'s Filter is " + kindOf(filter) + ", not a dictionary");
    Filter result;
    for (auto [key, list] :
         {std::pair{"Bundles", &result.bundles}, std::pair{"Executables", &result.executables},
          std::pair{"Classes", &result.classes}}) {
        auto names = namesOf(filter, key);
        if (auto* why = std::get_if<std::string>(&names)) return file + ": " + *why;
        *list = std::move(std::get<0>(names));
    }
    if (!result.bundles && !result.executables && !result.classes) {
        std::string has;
        for (const auto& [key, value] : *filter.dictionary())
            has += (has.empty() ? "" : ", ") + key;
        return file + "'s Filter names no Bundles, Executables or Classes" +
               (has.empty() ? std::string(" (it is empty)") : " (it has " + has + ")") +
               "; a filter list can have Bundles, Executables, Classes and Mode";
    }
    foundation::Value mode = filter.objectForKey("Mode");
    if (!mode.isNone() && !mode.isText())
        return file + ": Filter → Mode is " + kindOf(mode) + ", not a text";
    result.any = mode.isText() && *mode.text() == "Any";
    return result;
}

// The linker's words, made for a person: the host's folder of the plug-ins named as the device's,
// and each mangled C++ name demangled.
std::string readableLoadError(std::string message, const std::string& folder) {
    for (std::size_t at; (at = message.find(folder)) != std::string::npos;)
        message.replace(at, folder.size(), pluginFolderOnDevice);
    std::string readable;
    std::size_t from = 0;
    for (std::size_t at; (at = message.find("_Z", from)) != std::string::npos;) {
        std::size_t end = message.find_first_of(" \t\n,;:()'\"", at);
        if (end == std::string::npos) end = message.size();
        std::string mangled = message.substr(at, end - at);
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> plain(
            abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
        readable +=
            message.substr(from, at - from) + (status == 0 && plain ? plain.get() : mangled);
        from = end;
    }
    return readable + message.substr(from);
}

// One name is enough within a list; the mode decides between lists. In SpringBoard, Bundles with
// "com.apple.springboard" and Executables with "Maps" give true and false: refused by default,
// accepted under "Any".
bool matches(const Filter& filter, const std::string& bundleIdentifier) {
    auto holds = [](const std::vector<std::string>& names, auto&& test) {
        return std::any_of(names.begin(), names.end(), test);
    };
    std::vector<bool> outcomes;
    if (filter.bundles)
        outcomes.push_back(holds(
            *filter.bundles, [&](const std::string& name) { return name == bundleIdentifier; }));
    if (filter.executables) {
        std::string executable = executableOf(bundleIdentifier);
        outcomes.push_back(holds(*filter.executables,
                                 [&](const std::string& name) { return name == executable; }));
    }
    if (filter.classes)
        outcomes.push_back(holds(*filter.classes, [](const std::string& name) {
            // Asks the runtime at this moment, so the answer depends on what has been loaded so
            // far.
            return objc::objc_getClass(name) != nullptr;
        }));
    return filter.any ? std::find(outcomes.begin(), outcomes.end(), true) != outcomes.end()
                      : std::find(outcomes.begin(), outcomes.end(), false) == outcomes.end();
}

// Each plug-in's name, with whether its library and its filter list are there, in name order. A
// filter list without its library is considered as well: loading it says the library is missing.
std::map<std::string, std::pair<bool, bool>> pluginsIn(const std::string& folder) {
    // A library and its list meet under their shared stem: "A.dylib" and "A.plist" both mark "A".
    // The map's sorting sets the load order, whatever order the folder is read in.
    std::map<std::string, std::pair<bool, bool>> plugins;
    std::error_code error;
    // With the error_code, a folder that cannot be opened gives no entries, and so no plug-ins,
    // instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::string extension = entry.path().extension().string();
        if (extension == ".dylib") plugins[entry.path().stem().string()].first = true;
        if (extension == ".plist") plugins[entry.path().stem().string()].second = true;
    }
    return plugins;
}

} // namespace

std::string executableOf(const std::string& bundleIdentifier) {
    if (bundleIdentifier == "com.apple.springboard") return "SpringBoard";
    // "com.apple.Maps" gives "Maps". With no dot, rfind answers npos, and adding 1 wraps it to 0,
    // so the whole identifier is returned. SpringBoard is handled above because its last part is
    // in lower case.
    return bundleIdentifier.substr(bundleIdentifier.rfind('.') + 1);
}

Injection injectPlugins(const std::string& folder, const std::string& bundleIdentifier,
                        const LoadPolicy& policy) {
    Injection injection;
    for (const auto& [name, present] : pluginsIn(folder)) {
        if (!present.second) {
            injection.skipped.push_back({name, "it has no filter list (" + name + ".plist)"});
            continue;
        }
        auto filter = readFilter(fs::path(folder) / (name + ".plist"));
        if (auto* why = std::get_if<std::string>(&filter)) {
            injection.skipped.push_back({name, *why});
            continue;
        }
        if (!matches(std::get<Filter>(filter), bundleIdentifier)) continue;
        if (policy.only &&
            std::find(policy.only->begin(), policy.only->end(), name) == policy.only->end()) {
            injection.skipped.push_back({name, policy.why});
            continue;
        }
        fs::path path = fs::path(folder) / (name + ".dylib");
        // Plug-ins stay loaded for the life of the process, as the host keeps them.
        if (!dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
            const char* why = dlerror();
            injection.skipped.push_back(
                {name, "its library does not load: " +
                           readableLoadError(why ? why : "no reason given", folder)});
            continue;
        }
        injection.plugins.push_back(name);
    }
    return injection;
}

} // namespace sim
