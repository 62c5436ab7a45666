#pragma once

// The host folder that is a simulated device's "/": a fresh temporary folder removed with this
// object, or a folder the caller names, which is kept so its files can be looked at afterwards.
// The folder is locked while this object lives, so that two runs never share one; a temporary
// folder left by a run that was killed is removed by the next run, once its lock proves that no
// run holds it.
//
// Every file of the device is reached through the folder's open handle, by the kernel's
// openat2() with RESOLVE_BENEATH: a link anywhere on the way is followed only while it stays
// inside the device, and a device path that reaches the device's own state folder (`/.device`)
// through a link is refused. The entry at a path's own name is never followed: a file is written
// as a new file in its place, read only when it is a regular file, and a link there is removed
// itself, never what it leads to.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace sim {

// Removes a folder of the device with everything in it; once a signal has asked the program to
// stop (sim/stop_request.h), a process of its own does, so the program ends at once. `lock` (the
// device's folder, locked) stays held by that process until the folder is gone.
void removeFolder(const std::filesystem::path& folder, int lock);

// An open file descriptor, closed with this object.
class FileHandle final {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    int get() const { return fd_; }
    // The descriptor, which the caller now closes.
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

class DeviceRoot final {
public:
    // How a folder on the way to an entry may be reached: through links that stay inside the
    // device, or through none at all (where the device places and removes a package's files,
    // which never go through a link).
    enum class Way { Links, NoLinks };

    // An empty `folder` makes a temporary one. A named folder is made when missing and emptied when
    // it holds an earlier device; a folder that holds anything else is refused (RootRefusal), so a
    // mistyped name never wipes someone's files, and so is one that another device holds.
    explicit DeviceRoot(const std::string& folder = "");
    ~DeviceRoot();
    DeviceRoot(const DeviceRoot&) = delete;
    DeviceRoot& operator=(const DeviceRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool kept() const { return kept_; }

    // The host path of an absolute device path such as "/var/mobile", as text for a program that
    // is told where a file is; raises RootRefusal for a path that is not absolute or that climbs
    // out of the device with "..". No file of the device is opened by it here.
    std::filesystem::path hostPath(std::string_view devicePath) const;
    // Writes a file at a device path, making its folders; a new file in place of whatever entry was
    // there, so nothing is written through a link. The overload gives the file its permissions.
    void writeFile(std::string_view devicePath, const std::vector<std::uint8_t>& bytes) const;
    void writeFile(std::string_view devicePath, const std::vector<std::uint8_t>& bytes,
                   mode_t mode) const;
    // The bytes of the regular file at a device path, none when nothing is there. Raises
    // RootRefusal for a link or anything else at the name, and for a file larger than `limit`,
    // which is measured before a byte is read.
    std::optional<std::string> readFile(std::string_view devicePath, std::uintmax_t limit) const;
    // Removes a file, link or folder at a device path, a folder with everything in it; raises
    // RootRefusal when there is none, when the path is the device's own state, and when a folder
    // on the way is a link: nothing is ever removed through one.
    void remove(std::string_view devicePath) const;
    // The names in the folder at a device path, sorted; none when there is no folder there.
    std::optional<std::vector<std::string>> list(std::string_view devicePath, Way way) const;
    // Makes the folder at a device path and every folder on its way that is missing.
    void makeFolders(std::string_view devicePath, Way way = Way::Links) const;
    // A link at a device path to `target`, in place of whatever file or link was there.
    void placeLink(std::string_view devicePath, const std::string& target) const;

    // What is at a device path's own name, its folders reached without links: none when nothing
    // is there or a folder on the way is no folder. `target` gets a link's target.
    std::optional<mode_t> kindAt(std::string_view devicePath, std::string* target = nullptr) const;
    // The same for the entry `name` of an open folder.
    static std::optional<mode_t> kindIn(int folder, const std::string& name,
                                        std::string* target = nullptr);
    // The folder at a device path, opened (O_PATH) beneath the device's "/"; raises RootRefusal
    // naming what is wrong when there is none or it cannot be reached.
    FileHandle openFolder(std::string_view devicePath, Way way) const;
    // The same, or an empty handle when it cannot be reached (errno says why).
    FileHandle findFolder(std::string_view devicePath, Way way) const;
    // The folder a device path's entry is in, opened, and the entry's name; `make` makes the
    // missing folders on its way.
    std::pair<FileHandle, std::string> openParent(std::string_view devicePath, Way way,
                                                  bool make = false) const;

private:
    void release();
    // The result of openat2() beneath the device's "/": a descriptor, or -errno.
    int resolve(const std::string& relative, int flags, Way way) const;
    void refuseStateThroughLink(std::string_view devicePath, int folder, Way way) const;

    std::filesystem::path path_;
    bool kept_ = false;
    int lock_ = -1; // the folder, open and locked
    dev_t stateDevice_ = 0;
    ino_t stateInode_ = 0; // the device's own state folder
};

} // namespace sim
