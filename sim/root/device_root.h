#pragma once

// The host folder that is a simulated device's "/": a fresh temporary folder removed with this
// object, or a folder the caller names, which is kept so its files can be looked at afterwards.
// The folder is locked while this object lives, so that two runs never share one; a temporary
// folder left by a run that was killed is removed by the next run, once its lock proves that no
// run holds it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class DeviceRoot final {
public:
    // An empty `folder` makes a temporary one. A named folder is made when missing and emptied when
    // it holds an earlier device; a folder that holds anything else is refused (RootRefusal), so a
    // mistyped name never wipes someone's files, and so is one that another device holds.
    explicit DeviceRoot(const std::string& folder = "");
    ~DeviceRoot();
    DeviceRoot(const DeviceRoot&) = delete;
    DeviceRoot& operator=(const DeviceRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool kept() const { return kept_; }

    // The host path of an absolute device path such as "/var/mobile"; raises RootRefusal for a
    // path that is not absolute or that climbs out of the device with "..".
    std::filesystem::path hostPath(std::string_view devicePath) const;
    // Writes a file at a device path, making its folders; a new file in place of whatever entry was
    // there, so nothing is written through a link.
    void writeFile(std::string_view devicePath, const std::vector<std::uint8_t>& bytes) const;
    // The bytes of the regular file at a device path; none when nothing is there. Raises
    // RootRefusal for a link, a folder or any other entry that is no regular file, and for a file
    // over `limit` bytes, which is never read.
    std::optional<std::vector<std::uint8_t>> readFile(std::string_view devicePath,
                                                      std::uintmax_t limit) const;
    // Removes a file or folder at a device path; raises RootRefusal when there is none.
    void remove(std::string_view devicePath) const;

private:
    void release();

    std::filesystem::path path_;
    bool kept_ = false;
    int lock_ = -1; // the folder, open and locked
};

} // namespace sim
