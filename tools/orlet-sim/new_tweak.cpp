#include "new_tweak.h"

#include "sim/errors.h"
#include "tweak_template.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace sim {

namespace {

bool isIdentifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// Names a CMake build keeps for its own targets, which a tweak's target cannot take.
bool isReservedTarget(std::string_view name) {
    for (std::string_view reserved : {"all", "clean", "depend", "edit_cache", "help", "install",
                                      "package", "package_source", "rebuild_cache", "test"})
        if (name == reserved) return true;
    return false;
}

// Reverse-DNS, as dpkg takes a package's name: two labels or more, parted by dots, each of
// lowercase letters, digits and inner hyphens, the first starting with a letter.
std::string bundleProblem(std::string_view bundle) {
    std::vector<std::string_view> labels;
    for (std::size_t start = 0;;) {
        std::size_t dot = bundle.find('.', start);
        labels.push_back(bundle.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (labels.size() < 2) return "it has no dot (a reverse-DNS name, such as com.example.hello)";
    for (std::string_view label : labels) {
        if (label.empty()) return "it has an empty label between dots";
        for (char c : label)
            if (!(std::islower(static_cast<unsigned char>(c)) ||
                  std::isdigit(static_cast<unsigned char>(c)) || c == '-'))
                return std::string("it holds '") + c +
                       "': a package's name has lowercase letters, digits, hyphens and dots only";
        if (label.front() == '-' || label.back() == '-')
            return "a label starts or ends with a hyphen";
    }
    if (!std::islower(static_cast<unsigned char>(labels.front().front())))
        return "its first label starts with a digit";
    return {};
}

// The package's last label when none is given: the name in lowercase, an underscore (which a
// package's name cannot hold) a hyphen, none at either end.
std::string defaultLabel(const std::string& name) {
    std::string label;
    for (char c : name)
        label += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t first = label.find_first_not_of('-');
    if (first == std::string::npos) return "tweak";
    return label.substr(first, label.find_last_not_of('-') + 1 - first);
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The Debian way of naming the one who packages: DEBFULLNAME and DEBEMAIL, else a stand-in the
// developer replaces.
std::string maintainer() {
    const char* name = std::getenv("DEBFULLNAME");
    const char* email = std::getenv("DEBEMAIL");
    if (name && *name && email && std::strchr(email, '@'))
        return std::string(name) + " <" + email + ">";
    return "Your Name <you@example.com>";
}

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream output(file, std::ios::binary);
    output << text;
    output.close();
    if (!output) throw std::runtime_error("cannot write " + file.string());
}

} // namespace

int writeNewTweak(const NewTweak& request, std::ostream& out, std::ostream& errors) {
    auto refuse = [&](const std::string& message) {
        errors << "orlet-sim: new tweak: " << message << " (nothing written)\n";
        return ExitBadScript;
    };
    const std::string& name = request.name;
    if (!isIdentifier(name))
        return refuse("the name " + name +
                      " is not a plain identifier (letters, digits and _, not starting with a "
                      "digit)");
    if (isReservedTarget(name))
        return refuse("the name " + name + " is one a CMake build keeps for itself");
    std::string bundle =
        request.bundle.empty() ? "com.example." + defaultLabel(name) : request.bundle;
    if (std::string problem = bundleProblem(bundle); !problem.empty())
        return refuse("the bundle identifier " + bundle + " is not reverse-DNS: " + problem);
    fs::path folder = name;
    std::error_code error;
    fs::file_type there = fs::symlink_status(folder, error).type();
    if (there == fs::file_type::none)
        return refuse("cannot look at " + folder.string() + ": " + error.message());
    if (there != fs::file_type::not_found)
        return refuse(folder.string() + " exists: a new tweak goes into a folder of its own");
    fs::path parent = fs::absolute(folder).parent_path();
    if (!fs::is_directory(parent, error)) return refuse("no folder " + parent.string());

    auto fill = [&](std::string text) {
        text = replaced(std::move(text), "@PANE_ARGUMENT@",
                        request.pane ? " PANE " + name + "Prefs" : "");
        text = replaced(std::move(text), "@NAME@", name);
        text = replaced(std::move(text), "@BUNDLE@", bundle);
        text = replaced(std::move(text), "@ARCHITECTURE@", ORLET_DEVICE_ARCHITECTURE);
        text = replaced(std::move(text), "@PLATFORM_VERSION@", ORLET_VERSION);
        return replaced(std::move(text), "@MAINTAINER@", maintainer());
    };
    // Where each template file goes; the device script takes its second half from the pane's or
    // the paneless one.
    std::vector<std::pair<std::string, std::string>> files;
    std::string script;
    std::string scriptEnd;
    for (const TemplateFile& file : tweakTemplate()) {
        std::string path = file.path;
        if (path == "test.sim") {
            script = fill(file.text);
        } else if (path == (request.pane ? "test-pane.sim" : "test-nopane.sim")) {
            scriptEnd = fill(file.text);
        } else if (path.starts_with("pane/")) {
            if (request.pane) files.emplace_back(name + "Prefs/" + path.substr(5), fill(file.text));
        } else if (path == "filter.plist") {
            files.emplace_back(name + ".plist", fill(file.text));
        } else if (path != "test-pane.sim" && path != "test-nopane.sim") {
            files.emplace_back(path, fill(file.text));
        }
    }
    files.emplace_back("test.sim", script + scriptEnd);

    // Made beside, then moved to its name in one step that takes no name already there: the
    // folder appears whole or not at all, and one made meanwhile is left as it is.
    std::string stagingName =
        (parent / ("." + folder.filename().string() + ".new-XXXXXX")).string();
    if (!mkdtemp(stagingName.data()))
        return refuse("cannot make a folder in " + parent.string() + ": " + std::strerror(errno));
    fs::path staging = stagingName;
    try {
        fs::permissions(staging,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::replace);
        for (const auto& [path, text] : files)
            writeFile(staging / path, text);
        if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, fs::absolute(folder).c_str(),
                      RENAME_NOREPLACE) != 0)
            throw std::runtime_error("cannot make " + folder.string() + ": " +
                                     std::strerror(errno));
    } catch (const std::exception& failure) {
        fs::remove_all(staging, error);
        return refuse(failure.what());
    }
    out << "Wrote " << folder.string() << "/: build it with\n"
        << "  cmake -S " << folder.string() << " -B " << folder.string()
        << "/build -DCMAKE_PREFIX_PATH=WHERE-ORLET-IS-INSTALLED\n"
        << "  cmake --build " << folder.string() << "/build\n"
        << "and test it on a device with\n"
        << "  cd " << folder.string() << " && orlet-sim run test.sim\n";
    return ExitSuccess;
}

} // namespace sim
