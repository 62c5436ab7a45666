#include "sim/root/packages.h"

#include "platform/foundation/replace_file.h"
#include "sim/errors.h"
#include "sim/root/root_refusal.h"
#include "sim/stop_request.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr const char* statusPath = "/var/lib/dpkg/status";
constexpr const char* infoFolder = "/var/lib/dpkg/info/";
// The copy's list of entries: the package's size and time on the first line, then an entry a
// line, "KIND MODE SIZE MODIFIED PATH [TARGET]" separated by tabs, which no member's name holds.
constexpr const char* contentsFile = "contents";
constexpr const char* controlFile = "control";
constexpr const char* treeFolder = "tree";
// Far above what a copy's files hold: a line of at most a few hundred bytes for each of at most
// 100,000 entries, and a control file of a few hundred bytes.
constexpr std::uintmax_t contentsFileLimit = 64 * 1024 * 1024;
constexpr std::uintmax_t controlFileLimit = 1024 * 1024;
constexpr std::array<std::string_view, 5> maintainerScriptNames = {"preinst", "postinst", "prerm",
                                                                   "postrm", "config"};
// Read both ways, by lineOf to write a letter and by entryFromLine to read it. With a letter
// changed, copies written earlier no longer parse and their packages are unpacked instead.
constexpr std::array<std::pair<PackageEntry::Kind, char>, 3> kindLetters = {{
    {PackageEntry::Kind::Folder, 'd'},
    {PackageEntry::Kind::File, 'f'},
    {PackageEntry::Kind::Link, 'l'},
}};

// Only the last extension is replaced, so "tweak_1.2.deb" gives "tweak_1.2.unpacked" in the same
// folder.
fs::path unpackedCopyOf(const fs::path& deb) {
    fs::path copy = deb;
    return copy.replace_extension(".unpacked");
}

// Whole nanoseconds since the epoch in one number: 5 s and 7 ns give 5000000007. copyEntry splits
// it again with the same factor.
std::int64_t modifiedOf(const struct stat& info) {
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Size and time with a tab between, such as "1234\t5000000007"; empty when the file cannot be
// read. The copy's first line is compared with this text, so writer and reader must both build it
// here.
std::string fileStamp(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return "";
    return std::to_string(info.st_size) + "\t" + std::to_string(modifiedOf(info));
}

// A file of the build's copy, none when it is larger than `limit` (measured before it is read).
std::optional<std::string> wholeFile(const fs::path& path, std::uintmax_t limit) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file || file.tellg() < 0 || static_cast<std::uintmax_t>(file.tellg()) > limit)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    return bytes;
}

// "/a/b": absolute, and no part empty, "." or "..".
bool plainDevicePath(std::string_view path) {
    if (!path.starts_with('/')) return false;
    // Running while start equals the size makes a trailing slash show up as an empty part: "/a/"
    // is refused at start 3, and "/" alone at start 1.
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t end = std::min(path.find('/', start), path.size());
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

template <typename Number> bool readNumber(std::string_view text, Number& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must fill the whole text: "12x" stops early, and an empty or overflowing text
    // sets the error.
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<PackageEntry> entryFromLine(std::string_view line) {
    std::vector<std::string_view> fields;
    // Runs at least once even for an empty line, so fields[0] below is there without a check.
    for (std::size_t start = 0; start <= line.size();) {
        std::size_t end = std::min(line.find('\t', start), line.size());
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    PackageEntry item;
    auto kind = std::find_if(kindLetters.begin(), kindLetters.end(), [&](const auto& letter) {
        return fields[0].size() == 1 && fields[0][0] == letter.second;
    });
    // The order matters: the unknown kind is ruled out before kind is dereferenced, and the field
    // count before fields 1 to 4 are read. A link needs six fields, the last its target; a file or
    // folder needs five. Numbers are decimal as lineOf writes them, so mode 0644 stands as 420.
    if (kind == kindLetters.end() ||
        fields.size() != (kind->first == PackageEntry::Kind::Link ? 6u : 5u) ||
        !readNumber(fields[1], item.mode) || !readNumber(fields[2], item.size) ||
        !readNumber(fields[3], item.modified) || !plainDevicePath(fields[4]))
        return std::nullopt;
    item.kind = kind->first;
    item.path = fields[4];
    if (fields.size() == 6) item.target = fields[5];
    return item;
}

std::string lineOf(const PackageEntry& item) {
    char kind = 'f';
    for (const auto& [value, letter] : kindLetters)
        if (value == item.kind) kind = letter;
    std::string line = std::string(1, kind) + "\t" + std::to_string(item.mode) + "\t" +
                       std::to_string(item.size) + "\t" + std::to_string(item.modified) + "\t" +
                       item.path;
    if (item.kind == PackageEntry::Kind::Link) line += "\t" + item.target;
    return line + "\n";
}

// A folder inside the device, removed with everything in it when this goes.
class Staging final {
public:
    explicit Staging(const DeviceRoot& root) : root_(root) {
        std::string pattern = (root.path() / ".device/unpacking-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw DeviceFailure("cannot make a staging folder: " +
                                std::string(std::strerror(errno)));
        path_ = pattern;
    }
    // A temporary device stopped by a signal is removed whole, this folder with it.
    ~Staging() {
        if (!stopSignal || root_.kept()) removeFolder(path_, -1);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    const fs::path& path() const { return path_; }

private:
    const DeviceRoot& root_;
    fs::path path_;
};

// Whether the build's copy of an entry still holds what the package unpacked to.
bool matches(const PackageEntry& item, const struct stat& info) {
    // Folders are not meant to come here: whatever is not a File is tested as a link. A link's
    // size is the length of its target, and its permission bits are left out since they carry no
    // meaning for the package.
    bool kind =
        item.kind == PackageEntry::Kind::File ? S_ISREG(info.st_mode) : S_ISLNK(info.st_mode);
    return kind && static_cast<std::uintmax_t>(info.st_size) == item.size &&
           modifiedOf(info) == item.modified &&
           (item.kind == PackageEntry::Kind::Link || (info.st_mode & 0777) == item.mode);
}

// A file of its own with the copy's bytes, permissions and time, or a link to the same target, as
// `name` in `folder`, where nothing may be yet.
bool copyEntry(const PackageEntry& item, const std::string& source, int folder,
               const std::string& name) {
    if (item.kind == PackageEntry::Kind::Link) {
        if (symlinkat(item.target.c_str(), folder, name.c_str()) != 0) return false;
    } else {
        std::optional<std::string> bytes = wholeFile(source, item.size);
        if (!bytes) return false;
        FileHandle file(openat(folder, name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file) return false;
        bool whole = fchmod(file.get(), item.mode) == 0;
        for (std::size_t done = 0; whole && done < bytes->size();) {
            ssize_t wrote = write(file.get(), bytes->data() + done, bytes->size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            whole = wrote > 0;
            done += whole ? static_cast<std::size_t>(wrote) : 0;
        }
        if (close(file.release()) != 0 || !whole) {
            unlinkat(folder, name.c_str(), 0);
            return false;
        }
    }
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(item.modified / 1000000000),
                                       static_cast<long>(item.modified % 1000000000)}};
    return utimensat(folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// The folder of each device path in turn, opened beneath the device's "/" without following a
// link, kept while the next path is in the same folder: a package's entries come folder by folder.
class FolderOf final {
public:
    explicit FolderOf(const DeviceRoot& root) : root_(root) {}
    // The folder of `devicePath` and its name, or an empty handle when the folder cannot be
    // reached without a link; `make` makes the missing folders on the way.
    std::pair<int, std::string> operator()(const std::string& devicePath, bool make = false) {
        std::size_t slash = devicePath.rfind('/');
        std::string parent = slash == 0 ? "/" : devicePath.substr(0, slash);
        if (parent != parent_ || !folder_) {
            parent_ = parent;
            folder_ = root_.findFolder(parent, DeviceRoot::Way::NoLinks);
            if (!folder_ && make) {
                root_.makeFolders(parent, DeviceRoot::Way::NoLinks);
                folder_ = root_.findFolder(parent, DeviceRoot::Way::NoLinks);
            }
        }
        return {folder_.get(), devicePath.substr(slash + 1)};
    }

private:
    const DeviceRoot& root_;
    std::string parent_;
    FileHandle folder_;
};

// Whether `path` is `guarded` or lies inside it.
bool within(const std::string& path, const std::string& guarded) {
    return path == guarded || (path.starts_with(guarded) && path.size() > guarded.size() &&
                               path[guarded.size()] == '/');
}

// The package's paragraph for the status file: the control text up to its first empty line, with
// the Status line put in after Package. "Package: a\nVersion: 1\n\nrest" becomes "Package:
// a\nStatus: install ok installed\nVersion: 1\n". The last line gets its newline even when the
// control text ends without one.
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
    : root_(root), architecture_(std::move(architecture)) {
    // Guarded in the constructor, so the rule holds before the first install can run.
    guard(std::string("/") + deviceStateFolder, deviceStateWhat, true);
}

void Packages::guard(std::string devicePath, std::string what, bool folder) {
    guards_.push_back({std::move(devicePath), std::move(what), folder});
}

std::string Packages::install(const fs::path& deb, FromCopy fromCopy) {
    // The error code keeps a missing file from throwing a filesystem error here, so the caller
    // gets a RootRefusal that says which of the two cases it is.
    std::error_code error;
    fs::file_status status = fs::status(deb, error);
    if (!fs::is_regular_file(status))
        throw RootRefusal("cannot install " + deb.string() + ": " +
                          (fs::exists(status) ? "it is no file" : "there is no such file"));
    std::optional<PackageContents> contents;
    if (fromCopy != FromCopy::No) contents = readUnpackedCopy(deb);
    if (contents) {
        // Checked while the earlier version is still in place, so a refusal here costs the device
        // nothing. removeEarlier must come before placing, since placeFromCopy does not overwrite
        // and would fail on the old files.
        checkPlacement(deb, *contents);
        removeEarlier(*contents);
        if (placeFromCopy(*contents, unpackedCopyOf(deb) / treeFolder, fromCopy))
            return record(*contents);
    }
    // Reached without a usable copy, or when placing from it failed. The checks run again because
    // these contents come from the package itself; removeEarlier then does nothing if the earlier
    // version went in the first attempt.
    Staging staging(root_);
    contents = unpackDebFile(deb, staging.path(), architecture_);
    checkPlacement(deb, *contents);
    removeEarlier(*contents);
    moveIn(*contents, staging.path());
    return record(*contents);
}

// As an upgrade does: the files of the earlier version that the new one holds no more go.
void Packages::removeEarlier(const PackageContents& contents) {
    if (installed(contents.package())) uninstall(contents.package());
}

std::string Packages::record(const PackageContents& contents) {
    Installed installed{contents.package(), contents.version(), contents.control, {}, {}, {}};
    for (const PackageEntry& item : contents.entries) {
        installed.files.push_back(item.path);
        if (item.kind == PackageEntry::Kind::Link) installed.links.push_back(item.path);
        owners_[item.path].push_back(contents.package());
    }
    for (const ControlFile& file : contents.controlFiles) {
        root_.writeFile(infoFolder + contents.package() + "." + file.name,
                        std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end()), file.mode);
        installed.controlFiles.push_back(file.name);
    }
    installed_.push_back(std::move(installed));
    writeRecords(contents.package());
    return contents.package();
}

// The copy is the build's own, made by the same reader from this very file, so it holds a sound
// package; it is used only while the file is the one it was made from.
std::optional<PackageContents> Packages::readUnpackedCopy(const fs::path& deb) const {
    fs::path copy = unpackedCopyOf(deb);
    std::optional<std::string> lines = wholeFile(copy / contentsFile, contentsFileLimit);
    std::optional<std::string> control = wholeFile(copy / controlFile, controlFileLimit);
    std::string stamp = fileStamp(deb) + "\n";
    if (!lines || !control || !lines->starts_with(stamp)) return std::nullopt;
    PackageContents contents;
    contents.control = std::move(*control);
    try {
        contents.fields = parseControl(contents.control);
    } catch (const RootRefusal&) {
        return std::nullopt;
    }
    for (std::size_t start = stamp.size(); start < lines->size();) {
        std::size_t end = lines->find('\n', start);
        if (end == std::string::npos) return std::nullopt;
        std::optional<PackageEntry> item =
            entryFromLine(std::string_view(*lines).substr(start, end - start));
        if (!item) return std::nullopt;
        contents.entries.push_back(std::move(*item));
        start = end + 1;
    }
    return contents;
}

// Links or copies every file of the copy into its place, each checked to be as unpacked; a file
// that cannot be linked (the device on another file system) is copied. Answers false, with the
// device as it was, when one is not as unpacked or cannot be placed: the package is then read.
bool Packages::placeFromCopy(const PackageContents& contents, const fs::path& tree,
                             FromCopy how) const {
    std::vector<std::string> made;
    bool placed = true;
    FolderOf folderOf(root_);
    for (const PackageEntry& item : contents.entries) {
        stopIfSignalled();
        auto [folder, name] = folderOf(item.path, true);
        if (folder < 0) {
            placed = false;
            break;
        }
        if (item.kind == PackageEntry::Kind::Folder) {
            if (mkdirat(folder, name.c_str(), item.mode) == 0) {
                fchmodat(folder, name.c_str(), item.mode, 0);
                made.push_back(item.path);
            }
            continue;
        }
        std::string source = tree.string() + item.path;
        struct stat info {};
        if (lstat(source.c_str(), &info) != 0 || !matches(item, info) ||
            !((how == FromCopy::Link &&
               linkat(AT_FDCWD, source.c_str(), folder, name.c_str(), 0) == 0) ||
              copyEntry(item, source, folder, name))) {
            placed = false;
            break;
        }
        made.push_back(item.path);
    }
    if (!placed)
        for (auto path = made.rbegin(); path != made.rend(); ++path)
            removeEntry(*path);
    return placed;
}

// What is at a device path the device placed, removed where it is: a link itself, a folder only
// when empty, nothing through a link.
void Packages::removeEntry(const std::string& devicePath) const {
    FolderOf folderOf(root_);
    auto [folder, name] = folderOf(devicePath);
    struct stat info {};
    if (folder < 0 || fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    unlinkat(folder, name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0);
}

std::optional<unsigned> Packages::WillBe::kind(const DeviceRoot& root, const std::string& path,
                                               std::string* target, bool placing) const {
    if (placing)
        if (auto found = placed.find(path); found != placed.end()) {
            const PackageEntry& item = *found->second;
            if (item.kind == PackageEntry::Kind::Link && target) *target = item.target;
            return item.kind == PackageEntry::Kind::Folder ? S_IFDIR
                   : item.kind == PackageEntry::Kind::File ? S_IFREG
                                                           : S_IFLNK;
        }
    if (removed.count(path)) return std::nullopt;
    if (path == "/") return S_IFDIR;
    std::size_t slash = path.rfind('/');
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    if (parent != folderPath_ || !folder_) {
        folderPath_ = parent;
        folder_ = root.findFolder(parent, DeviceRoot::Way::NoLinks);
    }
    if (!folder_) return std::nullopt;
    std::optional<mode_t> kind = DeviceRoot::kindIn(folder_.get(), path.substr(slash + 1), target);
    return kind ? std::optional<unsigned>(*kind) : std::nullopt;
}

// What an upgrade removes of the earlier version, as uninstall does: every file and link, and each
// folder of it no other package holds, once nothing but what goes is left in it. The earlier
// version's paths come in the package's order, each folder's entries after it.
Packages::WillBe Packages::willBe(const PackageContents& contents) const {
    WillBe after;
    for (const PackageEntry& item : contents.entries)
        after.placed[item.path] = &item;
    auto earlier = std::find_if(installed_.begin(), installed_.end(), [&](const Installed& record) {
        return record.package == contents.package();
    });
    if (earlier == installed_.end()) return after;
    for (auto path = earlier->files.rbegin(); path != earlier->files.rend(); ++path) {
        std::optional<mode_t> kind = root_.kindAt(*path);
        if (!kind) continue;
        if (*kind != S_IFDIR) {
            after.removed.insert(*path);
            continue;
        }
        if (owner(*path, contents.package())) continue;
        std::optional<std::vector<std::string>> names = root_.list(*path, DeviceRoot::Way::NoLinks);
        if (names && std::all_of(names->begin(), names->end(), [&](const std::string& name) {
                return after.removed.count(*path + "/" + name) != 0;
            }))
            after.removed.insert(*path);
    }
    return after;
}

// Everything is checked before anything moves, against the device as the install leaves it: no
// file of another package is overwritten, no file takes a folder's place or the other way round
// (where the earlier version's entry stays), nothing goes through a link, and no link of any
// package leads out of the device or onto what it keeps for itself.
void Packages::checkPlacement(const fs::path& deb, const PackageContents& contents) const {
    WillBe after = willBe(contents);
    // Folders of the package the device has none of yet, nor anything inside them.
    std::set<std::string> folders, absent;
    for (const PackageEntry& item : contents.entries) {
        stopIfSignalled();
        bool folder = item.kind == PackageEntry::Kind::Folder;
        if (const Installed* other = owner(item.path);
            !folder && other && other->package != contents.package())
            throw RootRefusal(deb.string() + ": its " + item.path + " belongs to " +
                              other->package + ", which is installed");
        std::string parent = item.path.substr(0, item.path.rfind('/'));
        if (absent.count(parent)) {
            if (folder) absent.insert(item.path);
            continue;
        }
        if (folder) folders.insert(item.path);
        // The entry itself, then each folder on its way that the package does not hold itself.
        std::string path = item.path;
        for (bool own = true; !path.empty(); own = false) {
            bool wantsFolder = folder || !own;
            std::optional<unsigned> kind = after.kind(root_, path, nullptr, false);
            if (!kind) {
                if (own && folder) absent.insert(path);
            } else if (wantsFolder != (*kind == S_IFDIR)) {
                throw RootRefusal(deb.string() + ": the device's " + path + " is " +
                                  (wantsFolder ? "no folder" : "a folder") + ", so its " +
                                  item.path + " cannot go there");
            }
            path.resize(path.rfind('/'));
            if (folders.count(path)) break;
        }
    }
    checkGuards(deb, contents, after);
}

// Links are followed as the device will follow them once the package is in: through the
// package's own links, and through the device's where the package places nothing.
Packages::LinkWay Packages::wayOf(const std::string& linkPath, const std::string& linkTarget,
                                  const WillBe& after) const {
    LinkWay way;
    if (linkTarget.starts_with('/')) return {{}, true, false};
    std::vector<std::string> at; // the folders from "/" down to where the way is
    for (const fs::path& part : fs::path(linkPath).relative_path().parent_path())
        at.push_back(part.string());
    std::deque<std::string> rest;
    for (const fs::path& part : fs::path(linkTarget))
        rest.push_back(part.string());
    auto joined = [&] {
        std::string path;
        for (const std::string& part : at)
            path += "/" + part;
        return path.empty() ? std::string("/") : path;
    };
    // As many links as the kernel follows on one way.
    for (int followed = 0; !rest.empty();) {
        std::string part = std::move(rest.front());
        rest.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (at.empty()) return {std::move(way.paths), true, false};
            at.pop_back();
            way.paths.push_back(joined());
            continue;
        }
        at.push_back(part);
        std::string path = joined();
        way.paths.push_back(path);
        std::string target;
        if (after.kind(root_, path, &target) != S_IFLNK) continue;
        if (++followed > 40 || target.starts_with('/'))
            return {std::move(way.paths), true, rest.empty()};
        at.pop_back();
        std::deque<std::string> parts;
        for (const fs::path& targetPart : fs::path(target))
            parts.push_back(targetPart.string());
        rest.insert(rest.begin(), parts.begin(), parts.end());
    }
    return way;
}

// Nothing over or inside what the device keeps for itself, and no link there: neither one of the
// package's nor one of another package that the package's entries would lead there.
void Packages::checkGuards(const fs::path& deb, const PackageContents& contents,
                           const WillBe& after) const {
    for (const PackageEntry& item : contents.entries)
        for (const Guard& guard : guards_)
            if (within(item.path, guard.path))
                throw RootRefusal(deb.string() + ": it holds " + item.path + ", " +
                                  (item.path == guard.path
                                       ? "which is " + guard.what
                                       : (guard.folder ? "inside " : "through ") + guard.path +
                                             ", " + guard.what));
    for (const PackageEntry& item : contents.entries) {
        if (item.kind != PackageEntry::Kind::Link) continue;
        checkLinkWay(deb, "it holds the link " + item.path + " -> " + item.target + ", which leads",
                     wayOf(item.path, item.target, after));
    }
    for (const Installed& record : installed_) {
        if (record.package == contents.package()) continue;
        for (const std::string& path : record.links) {
            stopIfSignalled();
            std::string target;
            if (after.placed.count(path) || root_.kindAt(path, &target) != S_IFLNK) continue;
            checkLinkWay(deb,
                         "with it, the link " + path + " -> " + target + " of " + record.package +
                             ", which is installed, would lead",
                         wayOf(path, target, after));
        }
    }
}

void Packages::checkLinkWay(const fs::path& deb, const std::string& shown,
                            const LinkWay& way) const {
    for (std::size_t step = 0; step < way.paths.size(); ++step)
        for (const Guard& guard : guards_)
            if (within(way.paths[step], guard.path))
                throw RootRefusal(deb.string() + ": " + shown + " " +
                                  (guard.folder                                ? "into "
                                   : step + 1 == way.paths.size() && way.atEnd ? "onto "
                                                                               : "through ") +
                                  guard.path + ", " + guard.what);
    if (way.out) throw RootRefusal(deb.string() + ": " + shown + " outside the device");
}

void Packages::moveIn(const PackageContents& contents, const fs::path& staging) const {
    FileHandle from(open(staging.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!from) throw DeviceFailure("cannot open " + staging.string() + ": " + std::strerror(errno));
    FolderOf folderOf(root_);
    for (const PackageEntry& item : contents.entries) {
        stopIfSignalled();
        auto [folder, name] = folderOf(item.path, true);
        if (folder < 0)
            throw DeviceFailure("cannot install " + item.path + ": " + std::strerror(errno));
        if (item.kind == PackageEntry::Kind::Folder) {
            if (mkdirat(folder, name.c_str(), item.mode) == 0)
                fchmodat(folder, name.c_str(), item.mode, 0);
            continue;
        }
        if (renameat(from.get(), fs::path(item.path).relative_path().c_str(), folder,
                     name.c_str()) != 0)
            throw DeviceFailure("cannot install " + item.path + ": " + std::strerror(errno));
    }
}

// Each path is removed where the package placed it: a link itself, never what it leads to, and
// nothing beyond a link that now stands on its way (it is no longer where the package put it).
void Packages::uninstall(const std::string& package) {
    auto found = std::find_if(installed_.begin(), installed_.end(),
                              [&](const Installed& record) { return record.package == package; });
    if (found == installed_.end()) throw RootRefusal("no package " + package + " is installed");
    Installed record = std::move(*found);
    installed_.erase(found);
    for (const std::string& path : record.files) {
        auto owners = owners_.find(path);
        if (owners == owners_.end()) continue;
        std::erase(owners->second, package);
        if (owners->second.empty()) owners_.erase(owners);
    }
    FolderOf folderOf(root_);
    for (auto path = record.files.rbegin(); path != record.files.rend(); ++path) {
        stopIfSignalled();
        auto [folder, name] = folderOf(*path);
        struct stat info {};
        if (folder < 0 || fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // removed already
        if (!S_ISDIR(info.st_mode))
            unlinkat(folder, name.c_str(), 0);
        else if (!owner(*path))
            unlinkat(folder, name.c_str(), AT_REMOVEDIR); // kept while anything else is in it
    }
    removeEntry(infoFolder + package + ".list");
    for (const std::string& name : record.controlFiles)
        removeEntry(infoFolder + package + "." + name);
    writeRecords();
}

bool Packages::installed(const std::string& package) const {
    return std::any_of(installed_.begin(), installed_.end(),
                       [&](const Installed& record) { return record.package == package; });
}

std::vector<std::string> Packages::maintainerScripts(const std::string& package) const {
    std::vector<std::string> scripts;
    for (const Installed& record : installed_)
        if (record.package == package)
            std::copy_if(record.controlFiles.begin(), record.controlFiles.end(),
                         std::back_inserter(scripts), [](const std::string& name) {
                             return std::find(maintainerScriptNames.begin(),
                                              maintainerScriptNames.end(),
                                              name) != maintainerScriptNames.end();
                         });
    return scripts;
}

const Packages::Installed* Packages::owner(const std::string& devicePath,
                                           const std::string& besides) const {
    auto owners = owners_.find(devicePath);
    if (owners == owners_.end()) return nullptr;
    for (const std::string& package : owners->second) {
        if (package == besides) continue;
        for (const Installed& record : installed_)
            if (record.package == package) return &record;
    }
    return nullptr;
}

void Packages::writeRecords(const std::string& changed) const {
    std::string status;
    for (const Installed& record : installed_) {
        if (!status.empty()) status += "\n";
        status += paragraph(record.control);
        if (record.package != changed) continue;
        std::string list = "/.\n";
        for (const std::string& path : record.files)
            list += path + "\n";
        root_.writeFile(infoFolder + record.package + ".list",
                        std::vector<std::uint8_t>(list.begin(), list.end()));
    }
    root_.writeFile(statusPath, std::vector<std::uint8_t>(status.begin(), status.end()));
}

nlohmann::json Packages::toJson(bool withFiles) const {
    nlohmann::json packages = nlohmann::json::array();
    for (const Installed& record : installed_) {
        nlohmann::json entry = {{"package", record.package}, {"version", record.version}};
        if (withFiles) entry["files"] = record.files;
        if (std::vector<std::string> scripts = maintainerScripts(record.package); !scripts.empty())
            entry["scripts"] = scripts;
        packages.push_back(std::move(entry));
    }
    return {{"packages", packages}};
}

void writeUnpackedCopy(const fs::path& deb, std::string_view architecture) {
    fs::path copy = unpackedCopyOf(deb);
    fs::path partial = copy;
    partial += ".partial";
    // A partial folder left by an interrupted run must not mix with the new tree.
    fs::remove_all(partial);
    fs::create_directories(partial / treeFolder);
    PackageContents contents = unpackDebFile(deb, partial / treeFolder, architecture);
    if (!contents.controlFiles.empty()) {
        // An older copy goes too, so none stays beside a package that now has control files.
        fs::remove_all(partial);
        fs::remove_all(copy);
        return;
    }
    std::string lines = fileStamp(deb) + "\n";
    for (const PackageEntry& item : contents.entries)
        lines += lineOf(item);
    try {
        platform::replaceFile(partial / contentsFile, lines);
        platform::replaceFile(partial / controlFile, contents.control);
    } catch (const std::runtime_error& error) {
        throw DeviceFailure(error.what());
    }
    // The old copy goes first, since a folder cannot be renamed over one that holds anything. The
    // new one gets its final name only when complete, so readUnpackedCopy does not meet a
    // half-written one.
    fs::remove_all(copy);
    fs::rename(partial, copy);
}

} // namespace sim
