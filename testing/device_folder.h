#pragma once

// Folders the tests write into: a scratch folder of its own under TMPDIR, removed with all it holds
// when the object goes (a failed assertion included), and a device folder laid out as the device
// lays one out, with the writer of the property lists a device reads.

#include "platform/foundation/plist.h"
#include "platform/foundation/value.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The preferences folder of the mobile user, inside a device's root.
inline constexpr const char* kPreferencesFolder = "var/mobile/Library/Preferences";

class ScratchFolder {
public:
    // `label` names the folder's kind in its name: orlet-LABEL-XXXXXX.
    explicit ScratchFolder(const std::string& label = "scratch");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& part) const {
        return path_ / part;
    }

    // Writes a property list at a path inside the folder, as a device sees it
    // (`/Library/T.bundle/Info.plist`), making the folders on the way.
    void writePlist(const std::string& devicePath, const foundation::Value& value,
                    foundation::PlistFormat format = foundation::PlistFormat::Xml) const;

private:
    std::filesystem::path path_;
};

// A device's root: the mobile user's preferences folder already made.
class DeviceFolder : public ScratchFolder {
public:
    explicit DeviceFolder(const std::string& label = "device");

    // Orlet's preferences file on the host.
    std::filesystem::path preferencesFile() const;
    // Writes Orlet's preferences file, as the settings pane does: a reader never sees half of it.
    void writePreferences(const foundation::Dictionary& entries,
                          foundation::PlistFormat format = foundation::PlistFormat::Xml) const;
};

// Writes bytes to a file as they are.
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// The start of a PNG file, its signature and header chunk: enough for an image's size, nothing
// for its pixels.
void writePngHeader(const std::filesystem::path& file, std::uint32_t width, std::uint32_t height);
