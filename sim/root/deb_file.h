#pragma once

// Reading a Debian package (`NAME_VERSION_ARCH.deb`) as dpkg does: an ar archive of
// `debian-binary`, the control archive and the data archive (tar, plain or compressed with gzip,
// xz or zstd). The data is unpacked into a folder, every member checked first: a path stays inside
// that folder, a link leads nowhere outside it, and only folders, files and links are taken,
// none in the device's own state folder. The data is measured before any of it is unpacked: at
// most 256 MiB in at most 100,000 entries. A stop signal (sim/stop_request.h) ends the reading
// between blocks, raising Stopped.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The folder of the device's own state (its clock, its battery, its switches, its staging
// folder), which no package may hold anything in.
inline constexpr const char* deviceStateFolder = ".device";
inline constexpr const char* deviceStateWhat = "the device's own state folder";

struct PackageEntry {
    enum class Kind { Folder, File, Link };
    std::string path; // a device path, such as "/Library/MobileSubstrate"
    Kind kind = Kind::File;
    std::uint32_t mode = 0644; // permission bits
    std::string target;        // what a link leads to, as written in the package
    // What the unpacked file showed: its size and modification time in nanoseconds.
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
};

// A file of the control archive besides `control`, which dpkg keeps as
// `/var/lib/dpkg/info/PACKAGE.NAME`: a maintainer script (preinst, postinst, prerm, postrm,
// config) or one of its lists (md5sums, conffiles, triggers…).
struct ControlFile {
    std::string name; // letters, digits, - and _
    std::uint32_t mode = 0644;
    std::string bytes;
};

struct PackageContents {
    std::string control;                       // the control file, as written
    std::map<std::string, std::string> fields; // its fields by name, continuation lines joined
    std::vector<PackageEntry> entries;         // in the order of the data archive
    std::vector<ControlFile> controlFiles;     // in the order of the control archive
    const std::string& package() const { return fields.at("Package"); }
    const std::string& version() const { return fields.at("Version"); }
};

// Unpacks `deb` into `into` (an empty folder) and answers what it holds. Raises RootRefusal naming
// the file and what is wrong for anything that is no sound package for a device of `architecture`
// (a package of "all" is one for every device); `into` may then hold part of the data.
PackageContents unpackDebFile(const std::filesystem::path& deb, const std::filesystem::path& into,
                              std::string_view architecture);

// The control fields of a control file; raises RootRefusal for a missing Package, Version or
// Architecture, and for a package name or version dpkg would not take.
std::map<std::string, std::string> parseControl(std::string_view control);

} // namespace sim
