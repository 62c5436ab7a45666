/*
 * Installs and removes packages in the device's folder tree and keeps the dpkg records in step
 * with them. An install either hard-links files from an unpacked copy beside the package, or
 * unpacks into a staging folder and renames the files into place. Both ways check the placement
 * first, then remove the earlier package, then put the files in, and record the package last. The
 * list installed_ is what ownership, removal and the written records all work from.
 */
#include "sim/packages.h"

#include "sim/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr const char* statusPath = "/var/lib/dpkg/status";
constexpr const char* infoFolder = "/var/lib/dpkg/info/";
constexpr const char* contentsFile = "contents.json";
constexpr const char* treeFolder = "tree";

// Only the last extension changes: foo_1.2.deb gives foo_1.2.unpacked in the same folder.
fs::path unpackedCopyOf(const fs::path& deb) {
    fs::path copy = deb;
    return copy.replace_extension(".unpacked");
}

// Whole nanoseconds, widened to 64 bits before the multiplication: 2 s and 5 ns give 2000000005.
std::int64_t modifiedOf(const struct stat& info) {
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Size and modification time stand for the file, so its contents are not read. A file that stat
// cannot reach gives null.
nlohmann::json fileStamp(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return nullptr;
    return {{"size", info.st_size}, {"modified", modifiedOf(info)}};
}

// The leading slash has to go, because joining a folder with an absolute path would drop the
// folder and name the host's own file.
fs::path inside(const fs::path& folder, const std::string& devicePath) {
    return folder / fs::path(devicePath).relative_path();
}

// A folder inside the device, removed with everything in it when this goes.
class Staging final {
public:
    // The folder lies within the device's tree so that files can be renamed out of it, which works
    // only inside one filesystem. mkdtemp writes the real name over the X's in the string, so the
    // path is taken afterwards.
    explicit Staging(const DeviceRoot& root) {
        std::string pattern = (root.path() / ".device/unpacking-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw DeviceFailure("cannot make a staging folder: " +
                                std::string(std::strerror(errno)));
        path_ = pattern;
    }
    ~Staging() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Whether the build's copy of an entry still holds what the package unpacked to.
bool matches(const PackageEntry& item, const struct stat& info) {
    // The caller must pass what lstat gave, or a link would be judged by its target. Permission
    // bits count for files only.
    bool kind =
        item.kind == PackageEntry::Kind::File ? S_ISREG(info.st_mode) : S_ISLNK(info.st_mode);
    return kind && static_cast<std::uintmax_t>(info.st_size) == item.size &&
           modifiedOf(info) == item.modified &&
           (item.kind == PackageEntry::Kind::Link || (info.st_mode & 0777) == item.mode);
}

// Takes the control text up to its first empty line and puts the status after the package name.
// "Package: a", "Version: 1" becomes "Package: a", "Status: install ok installed", "Version: 1". A
// last line without a newline gets one.
std::string paragraph(const std::string& control) {
    std::string text;
    std::size_t start = 0;
    while (start < control.size()) {
        std::size_t end = control.find('\n', start);
        if (end == std::string::npos) end = control.size();
        std::string line = control.substr(start, end - start);
        start = end + 1;
        if (line.empty()) break;
        text += line + "\n";
        if (line.starts_with("Package:")) text += "Status: install ok installed\n";
    }
    return text;
}

} // namespace

Packages::Packages(const DeviceRoot& root, std::string architecture)
    : root_(root), architecture_(std::move(architecture)) {}

std::string Packages::install(const fs::path& deb, const std::optional<std::string>& replacing,
                              bool mayLink) {
    if (!fs::is_regular_file(deb))
        throw ScriptError("cannot install " + deb.string() + ": there is no such file");
    // If linking fails after the earlier package was removed, the code below starts again from the
    // package itself. Its second removeEarlier then finds nothing left to remove.
    std::optional<PackageContents> contents;
    if (mayLink) contents = readUnpackedCopy(deb);
    if (contents) {
        checkPlacement(deb, *contents, replacing);
        removeEarlier(*contents, replacing);
        if (linkIn(*contents, unpackedCopyOf(deb) / treeFolder)) return record(*contents);
    }
    Staging staging(root_);
    contents = unpackDebFile(deb, staging.path(), architecture_);
    checkPlacement(deb, *contents, replacing);
    removeEarlier(*contents, replacing);
    moveIn(*contents, staging.path());
    return record(*contents);
}

void Packages::removeEarlier(const PackageContents& contents,
                             const std::optional<std::string>& replacing) {
    // Both names may be the same package. The first round then uninstalls it and the second skips
    // it, where uninstall would throw for a package no longer installed.
    for (const std::optional<std::string>& earlier :
         {replacing, std::optional<std::string>(contents.package())})
        if (earlier && installed(*earlier)) uninstall(*earlier);
}

std::string Packages::record(const PackageContents& contents) {
    Installed installed{contents.package(), contents.version(), contents.control, {}};
    for (const PackageEntry& item : contents.entries)
        installed.files.push_back(item.path);
    // Added before the records are written, since writeRecords builds them from this list.
    installed_.push_back(std::move(installed));
    writeRecords();
    return contents.package();
}

// The copy is the build's own, made by the same reader from this very file, so it holds a sound
// package; it is used only while the file is the one it was made from.
std::optional<PackageContents> Packages::readUnpackedCopy(const fs::path& deb) const {
    std::ifstream file(unpackedCopyOf(deb) / contentsFile, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Parsing without exceptions turns broken text into a discarded value. A copy that lacks its
    // stamp reads as null, which differs from the stamp of an existing file.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() ||
        json.value("package", nlohmann::json()) != fileStamp(deb))
        return std::nullopt;
    try {
        return contentsFromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Links every file of the copy into its place, each checked to be as unpacked. Answers false,
// with the device as it was, when one is not (or cannot be linked): the package is then read.
bool Packages::linkIn(const PackageContents& contents, const fs::path& tree) const {
    // Holds only what this call made, so undoing it leaves older folders alone. The undo runs
    // backwards to empty a folder before removing it.
    std::vector<std::string> made;
    bool linked = true;
    for (const PackageEntry& item : contents.entries) {
        std::string target = root_.path().string() + item.path;
        if (item.kind == PackageEntry::Kind::Folder) {
            if (mkdir(target.c_str(), item.mode) == 0) {
                // The umask may have cut the mode given to mkdir: 0775 under 022 would leave 0755.
                chmod(target.c_str(), item.mode);
                made.push_back(target);
            }
            continue;
        }
        std::string source = tree.string() + item.path;
        struct stat info {};
        // link fails when the target exists, so a file already on the device is never overwritten
        // here.
        if (lstat(source.c_str(), &info) != 0 || !matches(item, info) ||
            link(source.c_str(), target.c_str()) != 0) {
            linked = false;
            break;
        }
        made.push_back(target);
    }
    if (!linked)
        for (auto path = made.rbegin(); path != made.rend(); ++path)
            ::remove(path->c_str());
    return linked;
}

// Everything is checked before anything moves: no file of another package is overwritten, no
// file takes a folder's place or the other way round, and nothing goes through a link.
void Packages::checkPlacement(const fs::path& deb, const PackageContents& contents,
                              const std::optional<std::string>& replacing) const {
    std::set<std::string> folders;
    for (const PackageEntry& item : contents.entries) {
        bool folder = item.kind == PackageEntry::Kind::Folder;
        if (folder) folders.insert(item.path);
        // Packages may share folders, so only files and links have an exclusive owner. The package
        // being replaced and an earlier version of this one are exempt, as they are removed before
        // the new files go in.
        if (const Installed* other = owner(item.path); !folder && other &&
                                                       other->package != contents.package() &&
                                                       (!replacing || other->package != *replacing))
            throw ScriptError(deb.string() + ": its " + item.path + " belongs to " +
                              other->package + ", which is installed");
        // The entry itself, then each folder on its way that the package does not hold itself.
        std::string path = item.path;
        // For /usr/bin/x this looks at /usr/bin/x, /usr/bin and /usr, then stops at the empty
        // path. What does not exist yet passes. lstat sees a link as a link, so one standing in
        // for a folder is refused.
        for (bool own = true; !path.empty(); own = false) {
            struct stat info {};
            bool wantsFolder = folder || !own;
            if (lstat((root_.path().string() + path).c_str(), &info) == 0 &&
                wantsFolder != S_ISDIR(info.st_mode))
                throw ScriptError(deb.string() + ": the device's " + path + " is " +
                                  (wantsFolder ? "no folder" : "a folder") + ", so its " +
                                  item.path + " cannot go there");
            path.resize(path.rfind('/'));
            // A folder the package listed earlier was checked with its own parents, so the climb
            // can end there.
            if (folders.count(path)) break;
        }
    }
}

void Packages::moveIn(const PackageContents& contents, const fs::path& staging) const {
    for (const PackageEntry& item : contents.entries) {
        fs::path target = root_.hostPath(item.path);
        std::error_code error;
        // A package need not list the parents of its files, so missing ones are made here.
        fs::create_directories(target.parent_path(), error);
        if (item.kind == PackageEntry::Kind::Folder) {
            // Folders are made afresh, not moved, and one that exists already keeps its mode.
            if (mkdir(target.c_str(), item.mode) == 0) chmod(target.c_str(), item.mode);
            continue;
        }
        if (error || rename(inside(staging, item.path).c_str(), target.c_str()) != 0)
            throw DeviceFailure("cannot install " + item.path + ": " + std::strerror(errno));
    }
}

void Packages::uninstall(const std::string& package) {
    auto found = std::find_if(installed_.begin(), installed_.end(),
                              [&](const Installed& record) { return record.package == package; });
    if (found == installed_.end()) throw ScriptError("no package " + package + " is installed");
    Installed record = std::move(*found);
    // Erased before the files are handled, so that owner below finds only other packages. A folder
    // that another package also lists is then left in place.
    installed_.erase(found);
    // Backwards, so that files listed after their folder are gone before rmdir tries it.
    for (auto path = record.files.rbegin(); path != record.files.rend(); ++path) {
        fs::path host = root_.hostPath(*path);
        struct stat info {};
        if (lstat(host.c_str(), &info) != 0) continue; // removed already
        if (!S_ISDIR(info.st_mode))
            unlink(host.c_str());
        else if (!owner(*path))
            rmdir(host.c_str()); // kept while anything else is in it
    }
    std::error_code ignored;
    // writeRecords writes lists only for packages still installed, so the removed package's list
    // has to be deleted here.
    fs::remove(root_.hostPath(infoFolder + package + ".list"), ignored);
    writeRecords();
}

bool Packages::installed(const std::string& package) const {
    return std::any_of(installed_.begin(), installed_.end(),
                       [&](const Installed& record) { return record.package == package; });
}

// Compares whole paths and answers the first holder in the order of installation. The pointer is
// good only until installed_ changes.
const Packages::Installed* Packages::owner(const std::string& devicePath) const {
    for (const Installed& record : installed_)
        if (std::find(record.files.begin(), record.files.end(), devicePath) != record.files.end())
            return &record;
    return nullptr;
}

void Packages::writeRecords() const {
    std::string status;
    for (const Installed& record : installed_) {
        // Each paragraph ends in a newline, so one more makes the empty line that separates two
        // packages. With nothing installed the status file is written empty.
        if (!status.empty()) status += "\n";
        status += paragraph(record.control);
        std::string list = "/.\n";
        for (const std::string& path : record.files)
            list += path + "\n";
        root_.writeFile(infoFolder + record.package + ".list",
                        std::vector<std::uint8_t>(list.begin(), list.end()));
    }
    root_.writeFile(statusPath, std::vector<std::uint8_t>(status.begin(), status.end()));
}

nlohmann::json Packages::toJson() const {
    nlohmann::json packages = nlohmann::json::array();
    for (const Installed& record : installed_)
        packages.push_back(
            {{"package", record.package}, {"version", record.version}, {"files", record.files}});
    return {{"packages", packages}};
}

void writeUnpackedCopy(const fs::path& deb, std::string_view architecture) {
    fs::path copy = unpackedCopyOf(deb);
    // Built under a second name, such as foo.unpacked.partial, so an unpacking that fails leaves
    // any earlier copy untouched.
    fs::path partial = copy;
    partial += ".partial";
    fs::remove_all(partial);
    fs::create_directories(partial / treeFolder);
    nlohmann::json json = contentsToJson(unpackDebFile(deb, partial / treeFolder, architecture));
    json["package"] = fileStamp(deb);
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // folder is renamed.
    std::ofstream(partial / contentsFile) << json.dump(1) << '\n';
    // A rename cannot replace a folder that has something in it, so the old copy goes first.
    fs::remove_all(copy);
    fs::rename(partial, copy);
}

} // namespace sim
