#pragma once

// The packages installed on a device, unpacked and recorded as dpkg does: the data in the device's
// folders, `/var/lib/dpkg/status` with each package's control fields, and
// `/var/lib/dpkg/info/PACKAGE.list` with every path it installed, and beside it the other files of
// its control archive (`PACKAGE.postinst`…). A package is unpacked into a
// staging folder inside the device first and moved in only once all of it is sound and fits, so a
// package the device refuses leaves nothing behind.
//
// The dependencies a package names are recorded, not checked: the injection host, PreferenceLoader
// (the Settings app loads panes itself), Flipswitch and Activator a tweak depends on are parts of
// the device's platform, not packages. Maintainer
// scripts are recorded and never run: they would run on this machine, as its user, outside the
// device.

#include "sim/root/deb_file.h"
#include "sim/root/device_root.h"

#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {

class Packages final {
public:
    // Whether a package is installed from the build's unpacked copy beside it, when that copy
    // still matches it: its files hard links of the copy's, or copies of their own.
    enum class FromCopy { No, Link, Copy };

    Packages(const DeviceRoot& root, std::string architecture);

    // Installs FILE.deb beside the packages installed, in place of the one of its name (an
    // upgrade, or the same package again); answers the package's name. Raises RootRefusal for a
    // package the device cannot take, leaving the device as it was.
    std::string install(const std::filesystem::path& deb, FromCopy fromCopy);
    // Removes the files the package installed (folders only once empty, and none another
    // package holds) and its record; raises RootRefusal when it is not installed.
    void uninstall(const std::string& package);
    bool installed(const std::string& package) const;
    // The maintainer scripts an installed package holds (preinst, postinst, prerm, postrm,
    // config), in the order of its control archive: recorded, none of them run.
    std::vector<std::string> maintainerScripts(const std::string& package) const;
    // Keeps every package off the device's `devicePath` (a folder, or a link to a file of this
    // machine), which `what` names in the refusal: nothing is placed at it or inside it, and no
    // link of a package leads onto it, into it or through it. The device's own state folder is
    // kept so from the start.
    void guard(std::string devicePath, std::string what, bool folder);
    // {"packages":[{"package","version"}]}, in installation order, each with "files" too when
    // asked; a package with maintainer scripts also has "scripts", the names of those not run
    // (every one).
    nlohmann::json toJson(bool withFiles = false) const;

private:
    struct Installed {
        std::string package;
        std::string version;
        std::string control;
        std::vector<std::string> files;        // device paths, in the package's order
        std::vector<std::string> links;        // those of its files that it placed as links
        std::vector<std::string> controlFiles; // the names recorded beside PACKAGE.list
    };

    struct Guard {
        std::string path;
        std::string what;
        bool folder;
    };
    // The device paths a link passes on its way, the last where it stops: at its end, or where
    // it leads out of the device (or round through links without end).
    struct LinkWay {
        std::vector<std::string> paths;
        bool out = false;
        bool atEnd = true; // nothing of the link's target was left to follow
    };
    // The device as an install leaves it: the package's entries in place of what was at their
    // paths, and without what the earlier version of the package held that goes with it.
    struct WillBe {
        std::map<std::string, const PackageEntry*> placed;
        std::set<std::string> removed;
        // The kind of entry at a device path (S_IFDIR, S_IFREG, S_IFLNK…), none when nothing
        // will be there; `target` gets a link's. `placing` leaves the package's entries out.
        std::optional<unsigned> kind(const DeviceRoot& root, const std::string& path,
                                     std::string* target = nullptr, bool placing = true) const;

    private:
        // The folder of the path asked last, kept for the next, which is mostly in it too.
        mutable std::string folderPath_;
        mutable FileHandle folder_;
    };

    std::optional<PackageContents> readUnpackedCopy(const std::filesystem::path& deb) const;
    bool placeFromCopy(const PackageContents& contents, const std::filesystem::path& tree,
                       FromCopy how) const;
    void removeEarlier(const PackageContents& contents);
    std::string record(const PackageContents& contents);
    WillBe willBe(const PackageContents& contents) const;
    void checkPlacement(const std::filesystem::path& deb, const PackageContents& contents) const;
    void checkGuards(const std::filesystem::path& deb, const PackageContents& contents,
                     const WillBe& after) const;
    void checkLinkWay(const std::filesystem::path& deb, const std::string& shown,
                      const LinkWay& way) const;
    LinkWay wayOf(const std::string& path, const std::string& target, const WillBe& after) const;
    void moveIn(const PackageContents& contents, const std::filesystem::path& staging) const;
    const Installed* owner(const std::string& devicePath, const std::string& besides = "") const;
    void removeEntry(const std::string& devicePath) const;
    // The status file, and the file list of `changed` (the package just installed), as dpkg
    // writes them: the other packages' lists stand as they are.
    void writeRecords(const std::string& changed = {}) const;

    const DeviceRoot& root_;
    std::string architecture_;
    std::vector<Installed> installed_;
    // Each device path an installed package holds, and the packages holding it in installation
    // order: an install asks who owns each of its paths, which must not take longer the more
    // packages there are.
    std::map<std::string, std::vector<std::string>> owners_;
    std::vector<Guard> guards_;
};

// The build's copy of a package's data beside it (`NAME.unpacked` beside `NAME.deb`): the tree
// unpacked from it and `contents.json`, what it holds with the file's size and time, so that a
// copy that no longer matches its package is never used. A package with control files besides its
// control file gets no copy: it is read each time, so they are recorded. Raises RootRefusal as
// `install` does.
void writeUnpackedCopy(const std::filesystem::path& deb, std::string_view architecture);

} // namespace sim
