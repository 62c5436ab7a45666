#include "sim/root/device_root.h"

#include "platform/foundation/replace_file.h"
#include "sim/errors.h"
#include "sim/root/deb_file.h"
#include "sim/root/root_refusal.h"
#include "sim/stop_request.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sim {

FileHandle::~FileHandle() {
    if (fd_ >= 0) close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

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

// A device path as a path relative to the device's "/", without "." or empty parts.
fs::path relativeOf(std::string_view devicePath) {
    fs::path path(devicePath);
    if (!path.is_absolute())
        throw RootRefusal("a device path must start with /: " + std::string(devicePath));
    fs::path relative;
    for (const fs::path& part : path.relative_path()) {
        if (part == "..")
            throw RootRefusal("a device path must not climb with ..: " + std::string(devicePath));
        if (!part.empty() && part != ".") relative /= part;
    }
    return relative;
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

// Everything in the folder `name` of `parent`, then the folder: entries are removed where they
// are, a link as a link, and no folder is entered through a link. Answers false, with part of it
// left, once `until` has passed.
using Clock = std::chrono::steady_clock;
bool removeTree(int parent, const std::string& name, const std::string& shown,
                Clock::time_point until = Clock::time_point::max()) {
    FileHandle folder(
        openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) throw DeviceFailure("cannot remove " + shown + ": " + std::strerror(errno));
    std::vector<std::pair<std::string, bool>> entries;
    {
        DIR* listing = fdopendir(fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
        if (!listing) throw DeviceFailure("cannot remove " + shown + ": " + std::strerror(errno));
        while (const dirent* entry = readdir(listing)) {
            std::string entryName = entry->d_name;
            if (entryName == "." || entryName == "..") continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info {};
                isFolder = fstatat(folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISDIR(info.st_mode);
            }
            entries.emplace_back(std::move(entryName), isFolder);
        }
        closedir(listing);
    }
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const auto& [entry, isFolder] = entries[at];
        if (at % 256 == 0 && Clock::now() > until) return false;
        std::string entryShown = shown + "/" + entry;
        if (isFolder) {
            if (!removeTree(folder.get(), entry, entryShown, until)) return false;
        } else if (unlinkat(folder.get(), entry.c_str(), 0) != 0 && errno != ENOENT) {
            throw DeviceFailure("cannot remove " + entryShown + ": " + std::strerror(errno));
        }
    }
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0)
        throw DeviceFailure("cannot remove " + shown + ": " + std::strerror(errno));
    return true;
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
        struct stat state {};
        if (lstat((path_ / deviceMarker).c_str(), &state) != 0 || !S_ISDIR(state.st_mode))
            throw DeviceFailure("cannot make " + (path_ / deviceMarker).string());
        stateDevice_ = state.st_dev;
        stateInode_ = state.st_ino;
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
    if (!kept_) removeFolder(path_, lock_);
    close(lock_);
}

// A folder of tens of thousands of files takes the file system a second or more to remove, which a
// run that a signal stops must not wait for: it removes what it can in a quarter of a second, ends,
// and a process of its own, holding the device's lock until the folder is gone, removes the rest.
// Should that process be killed, the folder is still marked as locked, and the next run removes it.
void removeFolder(const fs::path& folder, int lock) {
    std::error_code ignored;
    if (!stopSignal) {
        fs::remove_all(folder, ignored);
        return;
    }
    try {
        FileHandle parent(open(folder.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (parent && removeTree(parent.get(), folder.filename().string(), folder.string(),
                                 Clock::now() + std::chrono::milliseconds(250)))
            return;
    } catch (const DeviceFailure&) {
        // What is left is removed as below.
    }
    pid_t child = fork();
    if (child == 0) {
        // The remover's own process, a child of no one that waits, holding nothing of the run's
        // but the lock: no pipe of a caller stays open while it works.
        if (fork() != 0) _exit(0);
        setsid();
        int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        for (int fd = 0; fd < 3; ++fd)
            dup2(null, fd);
        if (lock > 3) syscall(SYS_close_range, 3u, static_cast<unsigned>(lock - 1), 0u);
        syscall(SYS_close_range, static_cast<unsigned>(std::max(lock + 1, 3)), ~0u, 0u);
        fs::remove_all(folder, ignored);
        _exit(0);
    }
    if (child < 0) {
        fs::remove_all(folder, ignored);
        return;
    }
    waitpid(child, nullptr, 0);
}

fs::path DeviceRoot::hostPath(std::string_view devicePath) const {
    return (path_ / relativeOf(devicePath)).lexically_normal();
}

int DeviceRoot::resolve(const std::string& relative, int flags, Way way) const {
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.resolve =
        RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | (way == Way::NoLinks ? RESOLVE_NO_SYMLINKS : 0);
    const char* name = relative.empty() ? "." : relative.c_str();
    // EAGAIN: a rename elsewhere in the device raced the lookup, which the kernel asks to retry.
    for (int attempt = 0;; ++attempt) {
        long fd = syscall(SYS_openat2, lock_, name, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno != EAGAIN || attempt == 100) return -errno;
    }
}

// A folder reached through a link into the device's own state folder: its clock, its battery and
// its lock marker are no file a script or a package may write or remove. A path that names the
// state folder itself is the device's own.
void DeviceRoot::refuseStateThroughLink(std::string_view devicePath, int folder, Way way) const {
    fs::path relative = relativeOf(devicePath);
    // Without links, the folder is the one the path names.
    if (way == Way::NoLinks || (!relative.empty() && *relative.begin() == deviceMarker)) return;
    struct stat root {};
    if (fstat(lock_, &root) != 0) throw DeviceFailure("cannot read the device's folder");
    FileHandle at(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    for (int depth = 0; at && depth < 4096; ++depth) {
        struct stat info {};
        if (fstat(at.get(), &info) != 0) break;
        if (info.st_dev == stateDevice_ && info.st_ino == stateInode_)
            throw RootRefusal(std::string(devicePath) + " leads through a link into /" +
                              deviceMarker + ", " + deviceStateWhat);
        if (info.st_dev == root.st_dev && info.st_ino == root.st_ino) return;
        at = FileHandle(openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    throw RootRefusal(std::string(devicePath) + " leads out of the device");
}

namespace {

std::string describeFailure(std::string_view devicePath, int error, DeviceRoot::Way way) {
    std::string path(devicePath);
    switch (error) {
    case ENOENT:
        return "the device has no " + path;
    case ENOTDIR:
        return "the device's " + path + " is no folder, or a folder on its way is none";
    case EXDEV:
        return path + " leads out of the device";
    case ELOOP:
        return way == DeviceRoot::Way::NoLinks
                   ? path + " passes through a link, which is not followed here"
                   : path + " leads round through links without end";
    case ENOSYS:
        return "cannot reach " + path +
               ": this kernel has no openat2 (Linux 5.6 or later has), "
               "by which the device reaches its files";
    default:
        return "cannot reach " + path + ": " + std::strerror(error);
    }
}

} // namespace

FileHandle DeviceRoot::openFolder(std::string_view devicePath, Way way) const {
    std::string relative = relativeOf(devicePath).string();
    FileHandle folder(resolve(relative, O_PATH | O_DIRECTORY, way));
    if (!folder) throw RootRefusal(describeFailure(devicePath, -folder.get(), way));
    refuseStateThroughLink(devicePath, folder.get(), way);
    return folder;
}

FileHandle DeviceRoot::findFolder(std::string_view devicePath, Way way) const {
    try {
        FileHandle folder(resolve(relativeOf(devicePath).string(), O_PATH | O_DIRECTORY, way));
        if (!folder) {
            errno = -folder.get();
            return FileHandle();
        }
        refuseStateThroughLink(devicePath, folder.get(), way);
        return folder;
    } catch (const RootRefusal&) {
        errno = EXDEV;
        return FileHandle();
    }
}

std::pair<FileHandle, std::string> DeviceRoot::openParent(std::string_view devicePath, Way way,
                                                          bool make) const {
    fs::path relative = relativeOf(devicePath);
    if (relative.empty()) throw RootRefusal("the device's / has no folder it is in");
    std::string name = relative.filename().string();
    fs::path parent = relative.parent_path();
    std::string parentPath = "/" + parent.string();
    if (!make) return {openFolder(parentPath, way), name};
    if (FileHandle whole(resolve(parent.string(), O_PATH | O_DIRECTORY, way)); whole) {
        refuseStateThroughLink(parentPath, whole.get(), way);
        return {std::move(whole), name};
    }
    // Folder by folder from "/", each reached as a whole path so that a link on the way is
    // judged as the kernel follows it, and checked before anything is made in it.
    FileHandle folder = openFolder("/", way);
    fs::path reached;
    for (const fs::path& part : parent) {
        reached /= part;
        std::string shown = "/" + reached.string();
        FileHandle next(resolve(reached.string(), O_PATH | O_DIRECTORY, way));
        if (!next && -next.get() == ENOENT) {
            bool there = mkdirat(folder.get(), part.c_str(), 0777) != 0;
            if (there && errno != EEXIST)
                throw DeviceFailure("cannot make " + shown + ": " + std::strerror(errno));
            next = FileHandle(resolve(reached.string(), O_PATH | O_DIRECTORY, way));
            if (there && !next && -next.get() == ENOENT)
                throw RootRefusal(shown + " is a link that leads nowhere");
        }
        if (!next) throw RootRefusal(describeFailure(shown, -next.get(), way));
        refuseStateThroughLink(shown, next.get(), way);
        folder = std::move(next);
    }
    return {std::move(folder), name};
}

namespace {

// A new file of a name nobody can guess, in the open folder.
std::pair<FileHandle, std::string> openTemporary(int folder) {
    auto [fd, name] = platform::openTemporaryIn(folder);
    return {FileHandle(fd), name};
}

std::string writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return std::strerror(errno);
        done += static_cast<std::size_t>(wrote);
    }
    return "";
}

} // namespace

void DeviceRoot::writeFile(std::string_view devicePath,
                           const std::vector<std::uint8_t>& bytes) const {
    writeFile(devicePath, bytes, static_cast<mode_t>(-1));
}

// A new file in place of the old entry: an installed file may share its bytes with the build's (a
// hard link), and a link may stand at its name; neither is ever written through.
void DeviceRoot::writeFile(std::string_view devicePath, const std::vector<std::uint8_t>& bytes,
                           mode_t mode) const {
    auto [folder, name] = openParent(devicePath, Way::Links, true);
    std::string shown = hostPath(devicePath).string();
    auto [file, temporary] = openTemporary(folder.get());
    if (!file) throw DeviceFailure("cannot write " + shown + ": " + std::strerror(errno));
    std::string problem = writeAll(file.get(), bytes);
    if (problem.empty() && mode != static_cast<mode_t>(-1) && fchmod(file.get(), mode) != 0)
        problem = std::strerror(errno);
    if (problem.empty() && close(file.release()) != 0) problem = std::strerror(errno);
    // renameat() replaces the entry at the name itself, a link included.
    if (problem.empty() &&
        renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) == 0)
        return;
    if (problem.empty()) problem = std::strerror(errno);
    unlinkat(folder.get(), temporary.c_str(), 0);
    throw DeviceFailure("cannot write " + shown + ": " + problem);
}

std::optional<std::string> DeviceRoot::readFile(std::string_view devicePath,
                                                std::uintmax_t limit) const {
    fs::path relative = relativeOf(devicePath);
    FileHandle folder(resolve(relative.parent_path().string(), O_PATH | O_DIRECTORY, Way::Links));
    if (!folder && -folder.get() == ENOENT) return std::nullopt;
    if (!folder) throw RootRefusal(describeFailure(devicePath, -folder.get(), Way::Links));
    refuseStateThroughLink("/" + relative.parent_path().string(), folder.get(), Way::Links);
    auto fail = [&](const std::string& why) {
        return RootRefusal("cannot read " + std::string(devicePath) + ": " + why);
    };
    // O_NONBLOCK, so that a FIFO opens at once and is refused below.
    FileHandle file(openat(folder.get(), relative.filename().c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file && errno == ENOENT) return std::nullopt;
    if (!file && errno == ELOOP) throw fail("it is a link, which is not followed here");
    if (!file) throw fail(std::strerror(errno));
    struct stat info {};
    if (fstat(file.get(), &info) != 0) throw fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw fail("it is not a regular file");
    auto tooLarge = [&] {
        return fail("it holds more than " + std::to_string(limit) + " bytes, the most read here");
    };
    if (static_cast<std::uintmax_t>(info.st_size) > limit) throw tooLarge();
    std::string bytes;
    char chunk[16384];
    while (true) {
        ssize_t count = read(file.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw fail(std::strerror(errno));
        if (count == 0) return bytes;
        bytes.append(chunk, static_cast<std::size_t>(count));
        if (bytes.size() > limit) throw tooLarge(); // it grew while read
    }
}

void DeviceRoot::remove(std::string_view devicePath) const {
    fs::path relative = relativeOf(devicePath);
    if (relative.empty()) throw RootRefusal("the device's / cannot be removed");
    // The device's own state is no installed file: without its lock marker, a temporary folder
    // left by a killed run could never be proved abandoned and removed.
    if (*relative.begin() == deviceMarker)
        throw RootRefusal(std::string(devicePath) + " is the device's own state, which a script "
                                                    "cannot remove");
    FileHandle folder(resolve(relative.parent_path().string(), O_PATH | O_DIRECTORY, Way::NoLinks));
    if (!folder && -folder.get() == ELOOP)
        throw RootRefusal(std::string(devicePath) +
                          " lies beyond a link, and nothing is removed through one");
    if (!folder) throw RootRefusal(describeFailure(devicePath, -folder.get(), Way::NoLinks));
    std::string name = relative.filename().string();
    struct stat info {};
    if (fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) throw RootRefusal("the device has no " + std::string(devicePath));
        throw RootRefusal("cannot remove " + std::string(devicePath) + ": " + std::strerror(errno));
    }
    std::string shown = hostPath(devicePath).string();
    if (S_ISDIR(info.st_mode))
        removeTree(folder.get(), name, shown);
    else if (unlinkat(folder.get(), name.c_str(), 0) != 0)
        throw DeviceFailure("cannot remove " + shown + ": " + std::strerror(errno));
}

std::optional<std::vector<std::string>> DeviceRoot::list(std::string_view devicePath,
                                                         Way way) const {
    std::string relative = relativeOf(devicePath).string();
    FileHandle folder(resolve(relative, O_RDONLY | O_DIRECTORY, way));
    if (!folder && (-folder.get() == ENOENT || -folder.get() == ENOTDIR)) return std::nullopt;
    if (!folder) throw RootRefusal(describeFailure(devicePath, -folder.get(), way));
    refuseStateThroughLink(devicePath, folder.get(), way);
    DIR* listing = fdopendir(folder.release());
    if (!listing) throw DeviceFailure("cannot list " + std::string(devicePath));
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing))
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

void DeviceRoot::makeFolders(std::string_view devicePath, Way way) const {
    if (relativeOf(devicePath).empty()) return;
    auto [folder, name] = openParent(devicePath, way, true);
    if (mkdirat(folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST)
        throw DeviceFailure("cannot make " + std::string(devicePath) + ": " + std::strerror(errno));
    openFolder(devicePath, way);
}

void DeviceRoot::placeLink(std::string_view devicePath, const std::string& target) const {
    auto [folder, name] = openParent(devicePath, Way::Links, true);
    if (unlinkat(folder.get(), name.c_str(), 0) != 0 && errno != ENOENT)
        throw DeviceFailure("cannot replace " + std::string(devicePath) + ": " +
                            std::strerror(errno));
    if (symlinkat(target.c_str(), folder.get(), name.c_str()) != 0)
        throw DeviceFailure("cannot link " + std::string(devicePath) + ": " + std::strerror(errno));
}

std::optional<mode_t> DeviceRoot::kindAt(std::string_view devicePath, std::string* target) const {
    fs::path relative = relativeOf(devicePath);
    if (relative.empty()) return S_IFDIR;
    FileHandle folder(resolve(relative.parent_path().string(), O_PATH | O_DIRECTORY, Way::NoLinks));
    if (!folder) return std::nullopt;
    return kindIn(folder.get(), relative.filename().string(), target);
}

std::optional<mode_t> DeviceRoot::kindIn(int folder, const std::string& name, std::string* target) {
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (target && S_ISLNK(info.st_mode)) {
        std::vector<char> text(static_cast<std::size_t>(info.st_size) + 1);
        ssize_t got = readlinkat(folder, name.c_str(), text.data(), text.size());
        if (got < 0 || static_cast<std::size_t>(got) >= text.size()) return std::nullopt;
        target->assign(text.data(), static_cast<std::size_t>(got));
    }
    return info.st_mode & S_IFMT;
}

} // namespace sim
