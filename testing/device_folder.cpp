/*
 * Creates temporary folders for tests, deletes them again, and fills them with property lists and
 * raw bytes. Both property-list writers serialize in memory and finish in writeBytes, which turns
 * a failed stream into an exception.
 */
#include "testing/device_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path makeScratchFolder(const std::string& label) {
    std::string pattern = (fs::temp_directory_path() / ("orlet-" + label + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string and holds the
    // real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    return pattern;
}

} // namespace

ScratchFolder::ScratchFolder(const std::string& label) : path_(makeScratchFolder(label)) {}

ScratchFolder::~ScratchFolder() {
    // With an error code, remove_all doesn't throw file system errors, which would end the program
    // if they left a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

DeviceFolder::DeviceFolder(const std::string& label) : ScratchFolder(label) {
    fs::create_directories(path() / kPreferencesFolder);
}

fs::path DeviceFolder::preferencesFile() const {
    return path() / kPreferencesFolder / "com.brennix.OrletPrefs.plist";
}

void DeviceFolder::writePreferences(const foundation::Dictionary& entries,
                                    foundation::PlistFormat format) const {
    fs::path file = preferencesFile();
    // The partial file lies in the same folder, so the rename stays on one file system and
    // replaces the old file in one step.
    fs::path partial = file;
    partial += ".partial";
    writeBytes(partial, foundation::serializePropertyList(foundation::Value(entries), format));
    fs::rename(partial, file);
}

void ScratchFolder::writePlist(const std::string& devicePath, const foundation::Value& value,
                               foundation::PlistFormat format) const {
    // Joining an absolute path would discard the scratch folder, so the leading slash goes first:
    // "/Library/T.bundle/Info.plist" lands in Library/T.bundle under path().
    fs::path file = path() / fs::path(devicePath).relative_path();
    fs::create_directories(file.parent_path());
    writeBytes(file, foundation::serializePropertyList(value, format));
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed, so this one check covers it as well.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writePngHeader(const fs::path& file, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // Most significant byte first, as PNG stores integers: a width of 300 gives 0, 0, 1, 44.
    for (std::uint32_t value : {width, height})
        for (int shift : {24, 16, 8, 0})
            bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    writeBytes(file, bytes);
}
