#include "sim/root/device_root.h"

#include "platform/foundation/replace_file.h"
#include "sim/errors.h"
#include "sim/root/root_refusal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

// What marks a folder as a device that this program laid out.
constexpr const char* deviceMarker = ".device";
// What marks a temporary device folder as one whose run holds a lock on it: only such a folder
// can be proved abandoned, so one without it (laid out by a program that took no lock) is kept.
constexpr const char* lockedMarker = ".device/locked";
constexpr const char* temporaryPrefix = "orlet-device-";

fs::path temporaryBase() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// The folder opened and locked, or -1 when another open description of it holds the lock.
int lockFolder(const fs::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw DeviceFailure("cannot open " + folder.string() + ": " + std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    int reason = errno;
    close(fd);
    if (reason == EWOULDBLOCK) return -1;
    throw DeviceFailure("cannot lock " + folder.string() + ": " + std::strerror(reason));
}

// Temporary device folders of runs that ended without removing theirs (killed, or crashed): a
// folder of this user's, marked as locked, whose lock anyone can take now.
void removeAbandonedFolders(const fs::path& base) {
    std::error_code error;
    for (fs::directory_iterator entry(base, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path& folder = entry->path();
        struct stat info {};
        if (!folder.filename().string().starts_with(temporaryPrefix) ||
            lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != getuid() || !fs::exists(folder / lockedMarker, error))
            continue;
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(folder, error);
        close(fd);
    }
}

fs::path makeTemporaryFolder() {
    std::string pattern = (temporaryBase() / temporaryPrefix).string() + "XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw DeviceFailure("cannot make a device folder: " + std::string(std::strerror(errno)));
    return pattern;
}

void makeKeptFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) {
        fs::create_directories(folder, error);
        if (error) throw RootRefusal("cannot make " + folder.string() + ": " + error.message());
        return;
    }
    if (!fs::is_directory(folder)) throw RootRefusal(folder.string() + " is not a folder");
}

void emptyKeptFolder(const fs::path& folder) {
    if (fs::is_empty(folder)) return;
    if (!fs::is_directory(folder / deviceMarker))
        throw RootRefusal(folder.string() + " is not empty and holds no earlier device");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
}

} // namespace

DeviceRoot::DeviceRoot(const std::string& folder) {
    if (folder.empty()) {
        removeAbandonedFolders(temporaryBase());
        path_ = makeTemporaryFolder();
        lock_ = lockFolder(path_);
    } else {
        path_ = fs::absolute(folder).lexically_normal();
        makeKeptFolder(path_);
        lock_ = lockFolder(path_);
        if (lock_ < 0)
            throw RootRefusal(path_.string() +
                              " is the device folder of another run that is still going: give "
                              "each run a folder of its own");
        kept_ = true;
    }
    try {
        if (kept_) emptyKeptFolder(path_);
        fs::create_directories(path_ / deviceMarker);
        if (!kept_) platform::replaceFile(path_ / lockedMarker, "");
    } catch (...) {
        release();
        throw;
    }
}

DeviceRoot::~DeviceRoot() {
    release();
}

// Removed before the lock goes, so that no one ever finds the folder unlocked and half gone.
void DeviceRoot::release() {
    if (!kept_) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    close(lock_);
}

fs::path DeviceRoot::hostPath(std::string_view devicePath) const {
    fs::path path(devicePath);
    if (!path.is_absolute())
        throw RootRefusal("a device path must start with /: " + std::string(devicePath));
    for (const fs::path& part : path)
        if (part == "..")
            throw RootRefusal("a device path must not climb with ..: " + std::string(devicePath));
    return (path_ / path.relative_path()).lexically_normal();
}

void DeviceRoot::writeFile(std::string_view devicePath,
                           const std::vector<std::uint8_t>& bytes) const {
    fs::path host = hostPath(devicePath);
    fs::create_directories(host.parent_path());
    // A new file in place of the old entry: an installed file may share its bytes with the build's
    // (a hard link), and a link may stand at its name; neither is ever written through.
    std::optional<std::string> problem = platform::replaceFileWith(host, [&](std::FILE* file) {
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()
                   ? std::string()
                   : std::string(std::strerror(errno));
    });
    if (problem) throw DeviceFailure("cannot write " + host.string() + ": " + *problem);
}

std::optional<std::vector<std::uint8_t>> DeviceRoot::readFile(std::string_view devicePath,
                                                              std::uintmax_t limit) const {
    fs::path host = hostPath(devicePath);
    auto refuse = [&](const std::string& why) {
        return RootRefusal(std::string(devicePath) + " " + why + ": left as it is");
    };
    // O_NONBLOCK, so that a FIFO opens at once and is refused below.
    int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    if (fd < 0 && errno == ELOOP) throw refuse("is a link, not a file");
    if (fd < 0) throw refuse("cannot be read (" + std::string(std::strerror(errno)) + ")");
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0)
        throw refuse("cannot be read (" + std::string(std::strerror(errno)) + ")");
    if (S_ISDIR(info.st_mode)) throw refuse("is a folder, not a file");
    if (!S_ISREG(info.st_mode)) throw refuse("is not a regular file");
    if (static_cast<std::uintmax_t>(info.st_size) > limit)
        throw refuse("is larger than " + std::to_string(limit) + " bytes");
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    while (true) {
        ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw refuse("cannot be read (" + std::string(std::strerror(errno)) + ")");
        if (count == 0) return bytes;
        if (bytes.size() + static_cast<std::size_t>(count) > limit)
            throw refuse("is larger than " + std::to_string(limit) + " bytes");
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
}

void DeviceRoot::remove(std::string_view devicePath) const {
    fs::path host = hostPath(devicePath);
    if (host.lexically_relative(path_) == ".")
        throw RootRefusal("the device's / cannot be removed");
    // A folder on the way that is a link must not lead the removal out of the device.
    std::error_code error;
    fs::path parent = fs::weakly_canonical(host.parent_path(), error);
    fs::path root = fs::weakly_canonical(path_, error);
    auto [end, ignored] = std::mismatch(root.begin(), root.end(), parent.begin(), parent.end());
    if (error || end != root.end())
        throw RootRefusal(std::string(devicePath) + " leads out of the device");
    // The device's own state is no installed file: without its lock marker, a temporary folder
    // left by a killed run could never be proved abandoned and removed.
    fs::path inDevice = (parent / host.filename()).lexically_relative(root);
    if (!inDevice.empty() && *inDevice.begin() == deviceMarker)
        throw RootRefusal(std::string(devicePath) + " is the device's own state, which a script "
                                                    "cannot remove");
    fs::file_status status = fs::symlink_status(host, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw RootRefusal("cannot remove " + std::string(devicePath) + ": " + error.message());
    if (!fs::exists(status)) throw RootRefusal("the device has no " + std::string(devicePath));
    fs::remove_all(host, error);
    if (error) throw DeviceFailure("cannot remove " + host.string() + ": " + error.message());
}

} // namespace sim
