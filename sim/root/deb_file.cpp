#include "sim/root/deb_file.h"

#include "sim/root/root_refusal.h"
#include "sim/stop_request.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

// Far above any control file, which holds a few hundred bytes.
constexpr std::size_t controlLimit = 1024 * 1024;
// What a device takes of a package's data, far above any tweak's (Orlet's holds a few MiB in a
// few hundred entries): a small package must not fill the disk or the folder unpacking it.
constexpr std::uintmax_t contentsLimit = 256 * 1024 * 1024;
constexpr std::size_t entriesLimit = 100000;

struct ReaderFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriterFree {
    void operator()(archive* writer) const { archive_write_free(writer); }
};
using Reader = std::unique_ptr<archive, ReaderFree>;
using Writer = std::unique_ptr<archive, WriterFree>;

std::string errorOf(archive* handle) {
    const char* text = archive_error_string(handle);
    return text ? text : "it cannot be read";
}

// A member of the package's ar archive, read as an archive of its own through the outer reader.
struct Member {
    archive* outer;
    std::array<char, 64 * 1024> buffer;
};

// Whether `path` lies inside the folder `folder`.
bool isWithin(const fs::path& path, const fs::path& folder) {
    auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end() && path != folder;
}

// Whether an ar member's name has a byte no file name of a package takes.
bool hasControlCharacter(std::string_view name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

la_ssize_t readMember(archive*, void* client, const void** buffer) {
    auto* member = static_cast<Member*>(client);
    *buffer = member->buffer.data();
    return archive_read_data(member->outer, member->buffer.data(), member->buffer.size());
}

class Unpacker {
public:
    Unpacker(const fs::path& deb, const fs::path& into, std::string_view architecture)
        : deb_(deb), into_(into), architecture_(architecture), outer_(archive_read_new()) {}

    PackageContents run();

private:
    [[noreturn]] void refuse(const std::string& why) const {
        throw RootRefusal(deb_.string() + ": " + why);
    }
    // The member's own error, or the outer archive's when that is what failed beneath it.
    [[noreturn]] void damaged(archive* inner) const {
        const char* outer = archive_error_string(outer_.get());
        refuse("the package is damaged (" + (outer ? std::string(outer) : errorOf(inner)) + ")");
    }
    Reader openMember(Member& member) const;
    Reader openOuterAt(std::size_t index) const;
    std::string nextMemberName(archive* outer, int& status) const;
    void readFormat();
    void readControl(PackageContents& contents);
    // What the data holds so far, counted against the caps.
    struct Tally {
        std::size_t entries = 0;
        std::uintmax_t bytes = 0;
    };
    void count(archive_entry* entry, Tally& tally) const;
    void eachBlock(archive* inner,
                   const std::function<void(const void*, std::size_t, la_int64_t)>& take) const;
    void measureData(archive* outer) const;
    void readData(archive* outer, PackageContents& contents);
    std::optional<fs::path> memberPath(const char* raw) const;
    PackageEntry describe(archive_entry* entry, const fs::path& relative);
    void checkLink(const fs::path& relative, const std::string& target) const;
    void finish(std::vector<PackageEntry>& entries) const;

    fs::path deb_;
    fs::path into_;
    std::string architecture_;
    Reader outer_;
    std::set<fs::path> seen_, links_, files_;
};

Reader Unpacker::openMember(Member& member) const {
    Reader inner(archive_read_new());
    // dpkg's compressors, each read by its library.
    archive_read_support_filter_gzip(inner.get());
    archive_read_support_filter_xz(inner.get());
    archive_read_support_filter_zstd(inner.get());
    archive_read_support_filter_bzip2(inner.get());
    archive_read_support_filter_lzma(inner.get());
    archive_read_support_format_tar(inner.get());
    if (archive_read_open(inner.get(), &member, nullptr, readMember, nullptr) != ARCHIVE_OK)
        damaged(inner.get());
    return inner;
}

void Unpacker::readFormat() {
    archive_read_support_format_ar(outer_.get());
    if (archive_read_open_filename(outer_.get(), deb_.c_str(), 64 * 1024) != ARCHIVE_OK)
        refuse("it is no Debian package (" + errorOf(outer_.get()) + ")");
    archive_entry* member = nullptr;
    if (archive_read_next_header(outer_.get(), &member) != ARCHIVE_OK)
        refuse("it is no Debian package (" + errorOf(outer_.get()) + ")");
    std::string name = archive_entry_pathname(member) ? archive_entry_pathname(member) : "";
    if (name != "debian-binary")
        refuse("it is no Debian package: its first member is " + name + ", not debian-binary");
    std::array<char, 16> version{};
    la_ssize_t got = archive_read_data(outer_.get(), version.data(), version.size());
    if (got < 2 || version[0] != '2' || version[1] != '.')
        refuse("it is no Debian package of format 2.x");
}

// Bounds on the other files of a control archive, far above any package's: a tweak has a handful,
// each named in a word.
constexpr std::size_t controlFilesLimit = 100;
constexpr std::size_t controlFileNameLimit = 50;

// What dpkg keeps of a control archive besides its control file: plain files of plain names, none
// named after dpkg's own records of the package.
bool keptControlFile(archive_entry* entry, const std::string& name) {
    return archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry) &&
           !name.empty() && name.size() <= controlFileNameLimit && name != "list" &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
           });
}

void Unpacker::readControl(PackageContents& contents) {
    Member member{outer_.get(), {}};
    Reader inner = openMember(member);
    // The member at hand, whole; refused once it holds more than `room` bytes.
    auto wholeMember = [&](std::size_t room, const std::string& tooLong) {
        std::string bytes;
        std::array<char, 4096> chunk;
        la_ssize_t got;
        while ((got = archive_read_data(inner.get(), chunk.data(), chunk.size())) > 0) {
            bytes.append(chunk.data(), static_cast<std::size_t>(got));
            if (bytes.size() > room) refuse(tooLong);
        }
        if (got < 0) damaged(inner.get());
        return bytes;
    };
    std::size_t kept = 0; // bytes of the files besides the control file
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(inner.get(), &entry)) == ARCHIVE_OK) {
        std::optional<fs::path> path = memberPath(archive_entry_pathname(entry));
        if (!path) continue;
        std::string name = path->string();
        bool again = std::any_of(contents.controlFiles.begin(), contents.controlFiles.end(),
                                 [&](const ControlFile& file) { return file.name == name; });
        if (name == "control" ? !contents.control.empty() : again)
            refuse("its control archive holds " + name + " twice");
        if (name == "control") {
            contents.control = wholeMember(controlLimit, "its control file is too long");
            continue;
        }
        if (!keptControlFile(entry, name))
            refuse("its control archive holds " + name +
                   ", which is no file dpkg keeps (a plain file of letters, digits, - and _)");
        if (contents.controlFiles.size() == controlFilesLimit)
            refuse("its control archive holds more than " + std::to_string(controlFilesLimit) +
                   " files");
        std::string bytes =
            wholeMember(controlLimit - kept,
                        "its control archive's files besides control hold more than 1 MiB");
        kept += bytes.size();
        contents.controlFiles.push_back(
            {name, static_cast<std::uint32_t>(archive_entry_perm(entry)) & 0777, std::move(bytes)});
    }
    if (status != ARCHIVE_EOF) damaged(inner.get());
    if (contents.control.empty()) refuse("its control archive holds no control file");
    try {
        contents.fields = parseControl(contents.control);
    } catch (const RootRefusal& error) {
        refuse(error.what());
    }
    const std::string& architecture = contents.fields.at("Architecture");
    if (architecture != "all" && architecture != architecture_)
        refuse("the package is for " + architecture + ", not for this device's " + architecture_);
}

// The member's path relative to the package's root, none for the root itself.
std::optional<fs::path> Unpacker::memberPath(const char* raw) const {
    std::string name = raw ? raw : "";
    if (hasControlCharacter(name)) refuse("it holds a member whose name has a control character");
    if (name.starts_with('/')) refuse("it holds " + name + ", an absolute path");
    fs::path relative;
    for (const fs::path& part : fs::path(name)) {
        if (part == "..") refuse("it holds " + name + ", which climbs out with ..");
        if (part != "." && !part.empty()) relative /= part;
    }
    if (relative.empty()) return std::nullopt;
    return relative;
}

// A link may climb with leading "..", never further than its own folder's depth, and never after
// going down: so no link leads out, even through another of the package's links.
void Unpacker::checkLink(const fs::path& relative, const std::string& target) const {
    std::string shown = "/" + relative.string() + " -> " + target;
    if (target.empty()) refuse("it holds the link " + shown + ", which leads nowhere");
    if (hasControlCharacter(target))
        refuse("it holds the link /" + relative.string() +
               ", whose target has a control character");
    if (target.starts_with('/'))
        refuse("it holds the link " + shown + ", which leads outside the device");
    // One path for both ends: iterators of two copies of it make no range.
    const fs::path folder = relative.parent_path();
    std::ptrdiff_t depth = std::distance(folder.begin(), folder.end());
    bool down = false;
    for (const fs::path& part : fs::path(target)) {
        if (part == "..") {
            if (down || --depth < 0)
                refuse("it holds the link " + shown + ", which leads outside the device");
        } else if (part != "." && !part.empty()) {
            down = true;
        }
    }
}

PackageEntry Unpacker::describe(archive_entry* entry, const fs::path& relative) {
    PackageEntry item;
    item.path = "/" + relative.string();
    item.mode = static_cast<std::uint32_t>(archive_entry_perm(entry)) & 0777;
    if (*relative.begin() == deviceStateFolder)
        refuse("it holds " + item.path + ", " +
               (relative == deviceStateFolder
                    ? std::string("which is ")
                    : "inside /" + std::string(deviceStateFolder) + ", ") +
               deviceStateWhat);
    if (!seen_.insert(relative).second) refuse("it holds " + item.path + " twice");
    for (fs::path parent = relative.parent_path(); !parent.empty(); parent = parent.parent_path())
        if (links_.count(parent))
            refuse("it holds " + item.path + " inside its link /" + parent.string());
    if (const char* hardLink = archive_entry_hardlink(entry)) {
        std::optional<fs::path> source = memberPath(hardLink);
        if (!source || !files_.count(*source))
            refuse("it holds " + item.path + ", a hard link to " + hardLink +
                   ", a file it does not hold before it");
        archive_entry_set_hardlink(entry, (into_ / *source).c_str());
        files_.insert(relative);
        return item;
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR:
        item.kind = PackageEntry::Kind::Folder;
        break;
    case AE_IFREG:
        files_.insert(relative);
        break;
    case AE_IFLNK:
        item.kind = PackageEntry::Kind::Link;
        item.target = archive_entry_symlink(entry) ? archive_entry_symlink(entry) : "";
        checkLink(relative, item.target);
        // An entry before it that lies inside it went there before the link did; the link would
        // stand over a folder of the package, or the entry would be moved in through the link.
        if (auto next = seen_.upper_bound(relative);
            next != seen_.end() && isWithin(*next, relative))
            refuse("it holds /" + next->string() + " inside its link " + item.path);
        links_.insert(relative);
        break;
    default:
        refuse("it holds " + item.path + ", which is no folder, file or link");
    }
    return item;
}

// The outer archive opened anew and read to the header of its member `index` (debian-binary is
// 0), to read that member a second time.
Reader Unpacker::openOuterAt(std::size_t index) const {
    Reader outer(archive_read_new());
    archive_read_support_format_ar(outer.get());
    if (archive_read_open_filename(outer.get(), deb_.c_str(), 64 * 1024) != ARCHIVE_OK)
        refuse("the package is damaged (" + errorOf(outer.get()) + ")");
    archive_entry* member = nullptr;
    for (std::size_t at = 0; at <= index; ++at)
        if (archive_read_next_header(outer.get(), &member) != ARCHIVE_OK)
            refuse("the package is damaged (" + errorOf(outer.get()) + ")");
    return outer;
}

std::string Unpacker::nextMemberName(archive* outer, int& status) const {
    archive_entry* member = nullptr;
    status = archive_read_next_header(outer, &member);
    if (status != ARCHIVE_OK) return "";
    std::string name = archive_entry_pathname(member) ? archive_entry_pathname(member) : "";
    if (hasControlCharacter(name)) refuse("it holds a member whose name has a control character");
    return name;
}

// One more entry of the data and its bytes, within the caps; a pending stop ends the reading.
void Unpacker::count(archive_entry* entry, Tally& tally) const {
    stopIfSignalled();
    if (++tally.entries > entriesLimit)
        refuse("its data holds more than 100,000 entries, the most a device takes");
    la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    if (size < 0) refuse("the package is damaged (an entry of a negative size)");
    tally.bytes += static_cast<std::uintmax_t>(size); // it was at most the cap: no overflow
    if (tally.bytes > contentsLimit)
        refuse("its data unpacks to more than 256 MiB, the most a device takes");
}

// Hands each block of the entry just read to `take`; a pending stop ends the reading between them.
void Unpacker::eachBlock(
    archive* inner, const std::function<void(const void*, std::size_t, la_int64_t)>& take) const {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    int read;
    while ((read = archive_read_data_block(inner, &block, &size, &offset)) == ARCHIVE_OK) {
        stopIfSignalled();
        take(block, size, offset);
    }
    if (read != ARCHIVE_EOF) damaged(inner);
}

// Reads the data archive through once, placing nothing, so that a package past the caps is refused
// before any of it is unpacked.
void Unpacker::measureData(archive* outer) const {
    Member member{outer, {}};
    Reader inner = openMember(member);
    Tally tally;
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(inner.get(), &entry)) == ARCHIVE_OK) {
        count(entry, tally);
        eachBlock(inner.get(), [](const void*, std::size_t, la_int64_t) {});
    }
    if (status != ARCHIVE_EOF) damaged(inner.get());
}

void Unpacker::readData(archive* outer, PackageContents& contents) {
    Member member{outer, {}};
    Reader inner = openMember(member);
    Writer disk(archive_write_disk_new());
    archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    // Counted again as it is placed: the file may have changed since it was measured.
    Tally tally;
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(inner.get(), &entry)) == ARCHIVE_OK) {
        count(entry, tally);
        std::optional<fs::path> relative = memberPath(archive_entry_pathname(entry));
        if (!relative) continue;
        PackageEntry item = describe(entry, *relative);
        archive_entry_set_pathname(entry, (into_ / *relative).c_str());
        archive_entry_set_perm(entry, item.mode);
        if (archive_write_header(disk.get(), entry) != ARCHIVE_OK)
            refuse("cannot unpack " + item.path + " (" + errorOf(disk.get()) + ")");
        eachBlock(inner.get(), [&](const void* block, std::size_t size, la_int64_t offset) {
            if (archive_write_data_block(disk.get(), block, size, offset) != ARCHIVE_OK)
                refuse("cannot unpack " + item.path + " (" + errorOf(disk.get()) + ")");
        });
        if (archive_write_finish_entry(disk.get()) != ARCHIVE_OK)
            refuse("cannot unpack " + item.path + " (" + errorOf(disk.get()) + ")");
        contents.entries.push_back(std::move(item));
    }
    if (status != ARCHIVE_EOF) damaged(inner.get());
    // Folders get their times and permissions when the writer closes.
    if (archive_write_close(disk.get()) != ARCHIVE_OK)
        refuse("cannot unpack it (" + errorOf(disk.get()) + ")");
    finish(contents.entries);
}

void Unpacker::finish(std::vector<PackageEntry>& entries) const {
    for (PackageEntry& item : entries) {
        stopIfSignalled();
        struct stat info {};
        fs::path host = into_ / fs::path(item.path).relative_path();
        if (lstat(host.c_str(), &info) != 0) refuse("cannot unpack " + item.path);
        item.size = static_cast<std::uintmax_t>(info.st_size);
        item.modified =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
}

PackageContents Unpacker::run() {
    readFormat();
    PackageContents contents;
    int status = ARCHIVE_OK;
    bool control = false, data = false;
    for (std::size_t index = 0;;) {
        std::string name = nextMemberName(outer_.get(), status);
        if (status != ARCHIVE_OK) break;
        ++index;
        if (name.starts_with('_')) continue; // dpkg's members for its own use
        if (data) {
            // Members after the data are ignored, as dpkg ignores them; a second data archive
            // would install something else than what another tool reads from the same file.
            if (name.starts_with("data.tar")) refuse("it holds a second data archive, " + name);
            continue;
        }
        std::string expected = control ? "data.tar" : "control.tar";
        if (!name.starts_with(expected))
            refuse("it holds " + name + " where its " + expected + " archive belongs");
        if (control) {
            measureData(outer_.get());
            Reader again = openOuterAt(index);
            readData(again.get(), contents);
            data = true;
        } else {
            readControl(contents);
            control = true;
        }
    }
    if (!data && status != ARCHIVE_EOF)
        refuse("the package is damaged (" + errorOf(outer_.get()) + ")");
    if (!control) refuse("it has no control archive");
    if (!data) refuse("it has no data archive");
    return contents;
}

bool allOf(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

constexpr std::string_view lowerAndDigits = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

void checkFields(const std::map<std::string, std::string>& fields) {
    for (const char* name : {"Package", "Version", "Architecture"})
        if (!fields.count(name) || fields.at(name).empty())
            throw RootRefusal(std::string("its control file has no ") + name + " field");
    const std::string& package = fields.at("Package");
    if (package.size() < 2 || lowerAndDigits.find(package[0]) == std::string::npos ||
        !allOf(package, std::string(lowerAndDigits) + "+-."))
        throw RootRefusal("its package name " + package +
                          " is not one dpkg takes (lower-case letters, digits, + - .)");
    const std::string& version = fields.at("Version");
    if (!std::isdigit(static_cast<unsigned char>(version[0])) ||
        !allOf(version, std::string(letters) + "0123456789.+~:-"))
        throw RootRefusal("its version " + version + " is not one dpkg takes");
    if (!allOf(fields.at("Architecture"), std::string(lowerAndDigits) + "-"))
        throw RootRefusal("its architecture " + fields.at("Architecture") +
                          " is not one dpkg takes");
}

} // namespace

std::map<std::string, std::string> parseControl(std::string_view control) {
    std::map<std::string, std::string> fields;
    std::string last;
    std::size_t start = 0;
    while (start < control.size()) {
        std::size_t end = control.find('\n', start);
        if (end == std::string_view::npos) end = control.size();
        std::string line(control.substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            if (fields.empty()) continue;
            break; // one paragraph only
        }
        if (line[0] == ' ' || line[0] == '\t') {
            if (last.empty()) throw RootRefusal("its control file starts with a continuation line");
            fields[last] += "\n" + line;
            continue;
        }
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            throw RootRefusal("its control file has a line that is no field: " + line);
        last = line.substr(0, colon);
        std::size_t value = line.find_first_not_of(" \t", colon + 1);
        if (!fields.emplace(last, value == std::string::npos ? "" : line.substr(value)).second)
            throw RootRefusal("its control file has the field " + last + " twice");
    }
    checkFields(fields);
    return fields;
}

PackageContents unpackDebFile(const fs::path& deb, const fs::path& into,
                              std::string_view architecture) {
    return Unpacker(deb, into, architecture).run();
}

} // namespace sim
