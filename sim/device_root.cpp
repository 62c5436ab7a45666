/*
 * Gives the simulated device a folder on the host to serve as its file system, and maps device
 * paths into it. A temporary folder is removed with the object; a folder named by the caller is
 * emptied at the start and kept at the end. Writing and removing both go through hostPath(), which
 * refuses paths that are not absolute or that hold "..".
 */
#include "sim/device_root.h"

#include "sim/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace sim {
namespace {

namespace fs = std::filesystem;

// What marks a folder as a device that this program laid out.
constexpr const char* deviceMarker = ".device";

// mkdtemp replaces the six X's within the string itself, so pattern holds the real folder name
// afterwards. An empty TMPDIR counts as unset.
fs::path makeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orlet-device-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw DeviceFailure("cannot make a device folder: " + std::string(std::strerror(errno)));
    return pattern;
}

// A missing folder is made and an empty one is taken as it is. One with contents is emptied only
// if it holds the marker folder, so a folder of other files named by mistake is refused before
// anything is deleted.
void prepareKeptFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) {
        fs::create_directories(folder, error);
        if (error) throw ScriptError("cannot make " + folder.string() + ": " + error.message());
        return;
    }
    if (!fs::is_directory(folder)) throw ScriptError(folder.string() + " is not a folder");
    if (fs::is_empty(folder)) return;
    if (!fs::is_directory(folder / deviceMarker))
        throw ScriptError(folder.string() + " is not empty and holds no earlier device");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
}

} // namespace

DeviceRoot::DeviceRoot(const std::string& folder) {
    if (folder.empty()) {
        path_ = makeTemporaryFolder();
    } else {
        // An absolute path keeps pointing at the same folder if the working directory changes
        // later.
        path_ = fs::absolute(folder).lexically_normal();
        prepareKeptFolder(path_);
        kept_ = true;
    }
    // Emptying a kept folder removed its marker too. It is made again here, or the next run would
    // refuse the folder.
    fs::create_directories(path_ / deviceMarker);
}

DeviceRoot::~DeviceRoot() {
    if (kept_) return;
    // Errors are swallowed, since an exception leaving a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path DeviceRoot::hostPath(std::string_view devicePath) const {
    fs::path path(devicePath);
    if (!path.is_absolute())
        throw ScriptError("a device path must start with /: " + std::string(devicePath));
    for (const fs::path& part : path)
        if (part == "..")
            throw ScriptError("a device path must not climb with ..: " + std::string(devicePath));
    // relative_path drops the leading slash, as joining an absolute path would replace path_. With
    // the root /tmp/d, /var/mobile becomes /tmp/d/var/mobile.
    return (path_ / path.relative_path()).lexically_normal();
}

void DeviceRoot::writeFile(std::string_view devicePath,
                           const std::vector<std::uint8_t>& bytes) const {
    fs::path host = hostPath(devicePath);
    fs::create_directories(host.parent_path());
    std::ofstream file(host, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers opening as
    // well as writing.
    if (!file) throw DeviceFailure("cannot write " + host.string());
}

void DeviceRoot::remove(std::string_view devicePath) const {
    fs::path host = hostPath(devicePath);
    if (host.lexically_relative(path_) == ".")
        throw ScriptError("the device's / cannot be removed");
    // A folder on the way that is a link must not lead the removal out of the device.
    std::error_code error;
    // Only the parent is resolved: if the last part is itself a link, the link is what gets
    // removed, not its target. The root is resolved too, because it may lie behind a link of its
    // own.
    fs::path parent = fs::weakly_canonical(host.parent_path(), error);
    fs::path root = fs::weakly_canonical(path_, error);
    // The parent is inside when every part of the root matches. Comparing whole parts keeps
    // /tmp/d2 from passing as inside /tmp/d.
    auto [end, ignored] = std::mismatch(root.begin(), root.end(), parent.begin(), parent.end());
    if (error || end != root.end())
        throw ScriptError(std::string(devicePath) + " leads out of the device");
    // symlink_status does not follow the link, so a link whose target is gone still counts as
    // present and can be removed.
    if (!fs::exists(fs::symlink_status(host)))
        throw ScriptError("the device has no " + std::string(devicePath));
    fs::remove_all(host, error);
    if (error) throw DeviceFailure("cannot remove " + host.string() + ": " + error.message());
}

} // namespace sim
