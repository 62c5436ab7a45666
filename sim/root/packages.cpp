#include "sim/root/packages.h"

#include "platform/foundation/replace_file.h"
#include "sim/errors.h"
#include "sim/root/root_refusal.h"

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
constexpr std::array<std::string_view, 5> maintainerScriptNames = {"preinst", "postinst", "prerm",
                                                                   "postrm", "config"};
constexpr std::array<std::pair<PackageEntry::Kind, char>, 3> kindLetters = {{
    {PackageEntry::Kind::Folder, 'd'},
    {PackageEntry::Kind::File, 'f'},
    {PackageEntry::Kind::Link, 'l'},
}};

fs::path unpackedCopyOf(const fs::path& deb) {
    fs::path copy = deb;
    return copy.replace_extension(".unpacked");
}

std::int64_t modifiedOf(const struct stat& info) {
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

std::string fileStamp(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return "";
    return std::to_string(info.st_size) + "\t" + std::to_string(modifiedOf(info));
}

std::optional<std::string> wholeFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    return bytes;
}

// "/a/b": absolute, and no part empty, "." or "..".
bool plainDevicePath(std::string_view path) {
    if (!path.starts_with('/')) return false;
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
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<PackageEntry> entryFromLine(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0; start <= line.size();) {
        std::size_t end = std::min(line.find('\t', start), line.size());
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    PackageEntry item;
    auto kind = std::find_if(kindLetters.begin(), kindLetters.end(), [&](const auto& letter) {
        return fields[0].size() == 1 && fields[0][0] == letter.second;
    });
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

fs::path pathUnder(const fs::path& folder, const std::string& devicePath) {
    return folder / fs::path(devicePath).relative_path();
}

// A folder inside the device, removed with everything in it when this goes.
class Staging final {
public:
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
    bool kind =
        item.kind == PackageEntry::Kind::File ? S_ISREG(info.st_mode) : S_ISLNK(info.st_mode);
    return kind && static_cast<std::uintmax_t>(info.st_size) == item.size &&
           modifiedOf(info) == item.modified &&
           (item.kind == PackageEntry::Kind::Link || (info.st_mode & 0777) == item.mode);
}

// A file of its own with the copy's bytes, permissions and time, or a link to the same target.
bool copyEntry(const PackageEntry& item, const std::string& source, const std::string& target) {
    if (item.kind == PackageEntry::Kind::Link) {
        if (symlink(item.target.c_str(), target.c_str()) != 0) return false;
    } else {
        struct stat info {};
        std::optional<std::string> bytes = wholeFile(source);
        if (lstat(target.c_str(), &info) == 0 || !bytes ||
            platform::replaceFileWith(target, [&](std::FILE* file) {
                return std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size() &&
                               fchmod(fileno(file), item.mode) == 0
                           ? std::string()
                           : std::string(std::strerror(errno));
            }))
            return false;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(item.modified / 1000000000),
                                       static_cast<long>(item.modified % 1000000000)}};
    return utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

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
    guard(std::string("/") + deviceStateFolder, deviceStateWhat, true);
}

void Packages::guard(std::string devicePath, std::string what, bool folder) {
    guards_.push_back({std::move(devicePath), std::move(what), folder});
}

std::string Packages::install(const fs::path& deb, FromCopy fromCopy) {
    std::error_code error;
    fs::file_status status = fs::status(deb, error);
    if (!fs::is_regular_file(status))
        throw RootRefusal("cannot install " + deb.string() + ": " +
                          (fs::exists(status) ? "it is no file" : "there is no such file"));
    std::optional<PackageContents> contents;
    if (fromCopy != FromCopy::No) contents = readUnpackedCopy(deb);
    if (contents) {
        checkPlacement(deb, *contents);
        removeEarlier(*contents);
        if (placeFromCopy(*contents, unpackedCopyOf(deb) / treeFolder, fromCopy))
            return record(*contents);
    }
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
    Installed installed{contents.package(), contents.version(), contents.control, {}, {}};
    for (const PackageEntry& item : contents.entries)
        installed.files.push_back(item.path);
    for (const ControlFile& file : contents.controlFiles) {
        fs::path host = root_.hostPath(infoFolder + contents.package() + "." + file.name);
        fs::create_directories(host.parent_path());
        if (std::optional<std::string> problem =
                platform::replaceFileWith(host, [&](std::FILE* out) {
                    return std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) ==
                                       file.bytes.size() &&
                                   fchmod(fileno(out), file.mode) == 0
                               ? std::string()
                               : std::string(std::strerror(errno));
                }))
            throw DeviceFailure("cannot write " + host.string() + ": " + *problem);
        installed.controlFiles.push_back(file.name);
    }
    installed_.push_back(std::move(installed));
    writeRecords();
    return contents.package();
}

// The copy is the build's own, made by the same reader from this very file, so it holds a sound
// package; it is used only while the file is the one it was made from.
std::optional<PackageContents> Packages::readUnpackedCopy(const fs::path& deb) const {
    fs::path copy = unpackedCopyOf(deb);
    std::optional<std::string> lines = wholeFile(copy / contentsFile);
    std::optional<std::string> control = wholeFile(copy / controlFile);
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
    for (const PackageEntry& item : contents.entries) {
        std::string target = root_.path().string() + item.path;
        if (item.kind == PackageEntry::Kind::Folder) {
            if (mkdir(target.c_str(), item.mode) == 0) {
                chmod(target.c_str(), item.mode);
                made.push_back(target);
            }
            continue;
        }
        std::string source = tree.string() + item.path;
        struct stat info {};
        if (lstat(source.c_str(), &info) != 0 || !matches(item, info) ||
            !((how == FromCopy::Link && link(source.c_str(), target.c_str()) == 0) ||
              copyEntry(item, source, target))) {
            placed = false;
            break;
        }
        made.push_back(target);
    }
    if (!placed)
        for (auto path = made.rbegin(); path != made.rend(); ++path)
            ::remove(path->c_str());
    return placed;
}

// Everything is checked before anything moves: no file of another package is overwritten, no
// file takes a folder's place or the other way round, and nothing goes through a link.
void Packages::checkPlacement(const fs::path& deb, const PackageContents& contents) const {
    // Folders of the package the device has none of yet, nor anything inside them.
    std::set<std::string> folders, absent;
    for (const PackageEntry& item : contents.entries) {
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
            struct stat info {};
            bool wantsFolder = folder || !own;
            if (lstat((root_.path().string() + path).c_str(), &info) != 0) {
                if (own && folder) absent.insert(path);
            } else if (wantsFolder != S_ISDIR(info.st_mode)) {
                throw RootRefusal(deb.string() + ": the device's " + path + " is " +
                                  (wantsFolder ? "no folder" : "a folder") + ", so its " +
                                  item.path + " cannot go there");
            }
            path.resize(path.rfind('/'));
            if (folders.count(path)) break;
        }
    }
    checkGuards(deb, contents);
}

// Links are followed as the device would follow them: through the package's own links, and
// through the device's where the package places nothing.
Packages::LinkWay Packages::wayOf(const PackageEntry& link, const PackageContents& contents) const {
    std::map<std::string, std::string> links;
    std::set<std::string> placed;
    for (const PackageEntry& item : contents.entries) {
        placed.insert(item.path);
        if (item.kind == PackageEntry::Kind::Link) links[item.path] = item.target;
    }
    LinkWay way;
    if (link.target.starts_with('/')) return {{}, true, false};
    std::vector<std::string> at; // the folders from "/" down to where the way is
    for (const fs::path& part : fs::path(link.path).relative_path().parent_path())
        at.push_back(part.string());
    std::deque<std::string> rest;
    for (const fs::path& part : fs::path(link.target))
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
        std::optional<std::string> target;
        if (auto found = links.find(path); found != links.end()) {
            target = found->second;
        } else if (!placed.count(path)) {
            std::error_code error;
            fs::path host = root_.path().string() + path;
            if (fs::is_symlink(fs::symlink_status(host, error)))
                target = fs::read_symlink(host, error).string();
            if (error) target.reset();
        }
        if (!target) continue;
        if (++followed > 40 || target->starts_with('/'))
            return {std::move(way.paths), true, rest.empty()};
        at.pop_back();
        std::deque<std::string> parts;
        for (const fs::path& targetPart : fs::path(*target))
            parts.push_back(targetPart.string());
        rest.insert(rest.begin(), parts.begin(), parts.end());
    }
    return way;
}

// Nothing over or inside what the device keeps for itself, and no link there.
void Packages::checkGuards(const fs::path& deb, const PackageContents& contents) const {
    auto within = [](const std::string& path, const std::string& guarded) {
        return path == guarded || (path.starts_with(guarded) && path.size() > guarded.size() &&
                                   path[guarded.size()] == '/');
    };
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
        std::string shown = "it holds the link " + item.path + " -> " + item.target;
        LinkWay way = wayOf(item, contents);
        for (std::size_t step = 0; step < way.paths.size(); ++step)
            for (const Guard& guard : guards_)
                if (within(way.paths[step], guard.path))
                    throw RootRefusal(deb.string() + ": " + shown + ", which leads " +
                                      (guard.folder                                ? "into "
                                       : step + 1 == way.paths.size() && way.atEnd ? "onto "
                                                                                   : "through ") +
                                      guard.path + ", " + guard.what);
        if (way.out)
            throw RootRefusal(deb.string() + ": " + shown + ", which leads outside the device");
    }
}

void Packages::moveIn(const PackageContents& contents, const fs::path& staging) const {
    for (const PackageEntry& item : contents.entries) {
        fs::path target = root_.hostPath(item.path);
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (item.kind == PackageEntry::Kind::Folder) {
            if (mkdir(target.c_str(), item.mode) == 0) chmod(target.c_str(), item.mode);
            continue;
        }
        if (error || rename(pathUnder(staging, item.path).c_str(), target.c_str()) != 0)
            throw DeviceFailure("cannot install " + item.path + ": " + std::strerror(errno));
    }
}

void Packages::uninstall(const std::string& package) {
    auto found = std::find_if(installed_.begin(), installed_.end(),
                              [&](const Installed& record) { return record.package == package; });
    if (found == installed_.end()) throw RootRefusal("no package " + package + " is installed");
    Installed record = std::move(*found);
    installed_.erase(found);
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
    fs::remove(root_.hostPath(infoFolder + package + ".list"), ignored);
    for (const std::string& name : record.controlFiles)
        fs::remove(root_.hostPath(infoFolder + package + "." + name), ignored);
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

const Packages::Installed* Packages::owner(const std::string& devicePath) const {
    for (const Installed& record : installed_)
        if (std::find(record.files.begin(), record.files.end(), devicePath) != record.files.end())
            return &record;
    return nullptr;
}

void Packages::writeRecords() const {
    std::string status;
    for (const Installed& record : installed_) {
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
    for (const Installed& record : installed_) {
        nlohmann::json entry = {
            {"package", record.package}, {"version", record.version}, {"files", record.files}};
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
    fs::remove_all(partial);
    fs::create_directories(partial / treeFolder);
    PackageContents contents = unpackDebFile(deb, partial / treeFolder, architecture);
    if (!contents.controlFiles.empty()) {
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
    fs::remove_all(copy);
    fs::rename(partial, copy);
}

} // namespace sim
