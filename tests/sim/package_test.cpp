// The Debian package the build makes, and the device installing packages: the built package's
// contents and control fields as dpkg-deb reads them, the device's record of what it installed,
// a device without Orlet, and packages the device refuses, made at test time, each leaving nothing
// behind.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/root/packages.h"
#include "sim/script/script_commands.h"
#include "testing/device_folder.h"
#include "testing/files.h"
#include "testing/outside_files.h"

#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Ends in a slash so that a file name can be joined straight on. It is a plain char pointer, so
// one side of the join must be a std::string: `plugins + name` works when `name` is one, while a
// literal needs std::string(plugins) first.
constexpr const char* plugins = "/Library/MobileSubstrate/DynamicLibraries/";
// A fresh device already has this package installed and lists it first, so the tests that install
// one more package expect two and look for theirs at index 1.
const std::string builtName = "com.brennix.orlet";

// Runs the command through the shell with popen and gathers its standard output alone; standard
// error still goes to the test's own unless the command redirects it. A pipe that cannot be opened
// gives an empty string, the same as a command that prints nothing, and the exit status is
// dropped. Callers that need the status use run(), which has the shell print it.
std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    std::array<char, 4096> chunk;
    std::size_t got;
    // fread gives a short count at the end of the output and then 0, which ends the loop.
    // Appending by count rather than as a C string keeps zero bytes in the output.
    while ((got = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        text.append(chunk.data(), got);
    pclose(pipe);
    return text;
}

// A member of a package's data archive: 'd' a folder, 'f' a file, 'l' a link, 'h' a hard link,
// 'p' a pipe, 'z' a file of zeros; `content` a file's bytes, what a link leads to, or how many
// zeros.
struct Member {
    std::string path;
    char kind;
    std::string content;
};

// The write callback libarchive calls with each finished block. `client` is the pointer given to
// archive_write_open, here the Writer's `bytes_`, so the archive grows in memory. Returning the
// full length tells libarchive the whole block was taken; a smaller count would mean a partial
// write and a negative one an error.
la_ssize_t append(archive*, void* client, const void* buffer, size_t length) {
    static_cast<std::string*>(client)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

// An archive written in memory, in libarchive's `format`, gzip-compressed when asked.
class Writer {
public:
    // Sets the archive up in the order libarchive needs: format, then filter, then block size,
    // then open, since these can't be changed once it is open. The handle keeps the address of
    // `bytes_`, so a Writer has to stay where it was built; a copy would share the handle and
    // still write into the first object.
    Writer(int (*format)(archive*), bool gzip) : handle_(archive_write_new()) {
        format(handle_);
        if (gzip) {
            archive_write_add_filter_gzip(handle_);
            // The quickest level: large test packages are mostly zeros.
            archive_write_set_filter_option(handle_, "gzip", "compression-level", "1");
        }
        // By default libarchive pads the last block with zeros to a full block when it writes
        // through callbacks. A size of 1 turns that off, so the bytes end where the archive ends;
        // a padded ar file would have zeros after its last member.
        archive_write_set_bytes_in_last_block(handle_, 1);
        archive_write_open(handle_, &bytes_, nullptr, append, nullptr);
    }
    // Freeing an archive that is still open closes it first, which may call append once more. That
    // works because `bytes_` is destroyed after this body has run.
    ~Writer() { archive_write_free(handle_); }
    // A file of `zeros` bytes of zeros, written by the archive's own padding, when `content`
    // is empty.
    void add(const std::string& path, unsigned type, const std::string& content,
             const std::string& link = "", bool hard = false, std::size_t zeros = 0) {
        // Writes one entry: a header and then, if there is any, its data. The header has to hold
        // the final size and link before it is written, because the formats put both in front of
        // the data. The entry object belongs to this call and is freed at its end.
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, path.c_str());
        archive_entry_set_filetype(entry, type);
        // Permissions depend on the kind alone, so a script put into a control archive this way is
        // 0644. Tests that need an executable script build their package with dpkgDeb instead.
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        // The declared size covers bytes that are not passed in: with empty content and zeros =
        // 1000 the header says 1000, no data follows, and libarchive fills the gap when the entry
        // ends. A test can so pack a file of 128 MiB without holding it in memory.
        archive_entry_set_size(entry, static_cast<la_int64_t>(content.size() + zeros));
        // One fixed time for the entries rather than the clock's, so that the times of the files a
        // package holds don't depend on when the test runs.
        archive_entry_set_mtime(entry, 1484000000, 0);
        // The conditional picks one of two libarchive functions with the same signature and calls
        // it. A hard link keeps the type of a regular file and is told apart by its link field; a
        // symbolic link needs AE_IFLNK as its type as well.
        if (!link.empty())
            (hard ? archive_entry_set_hardlink : archive_entry_set_symlink)(entry, link.c_str());
        archive_write_header(handle_, entry);
        if (!content.empty()) archive_write_data(handle_, content.data(), content.size());
        archive_entry_free(entry);
    }
    // Closing writes the format's end and flushes the filter through append, so `bytes_` is
    // complete only after it. Call it once, after the last add.
    std::string finish() {
        archive_write_close(handle_);
        return bytes_;
    }

private:
    archive* handle_;
    // The target of append, filled block by block while the archive is written. It lags behind the
    // calls to add until finish() closes the archive.
    std::string bytes_;
};

// Writes a gzip-compressed tar with the members in the order given, without sorting or checking
// them. Tests rely on that: a hard link follows the file it names, a second entry of the same path
// is kept, and a link can come after an entry that lies inside it.
std::string dataArchive(const std::vector<Member>& members) {
    Writer tar(archive_write_set_format_gnutar, true);
    for (const Member& member : members) {
        // A kind outside these six letters matches no case and adds nothing, so a mistyped kind
        // leaves its member out of the package without a word.
        switch (member.kind) {
        case 'd':
            tar.add(member.path, AE_IFDIR, "");
            break;
        case 'f':
            tar.add(member.path, AE_IFREG, member.content);
            break;
        case 'l':
            tar.add(member.path, AE_IFLNK, "", member.content);
            break;
        case 'h':
            // A hard link holds no bytes of its own; `content` is the path of its target as the
            // archive spells it, with the leading "./".
            tar.add(member.path, AE_IFREG, "", member.content, true);
            break;
        case 'p':
            tar.add(member.path, AE_IFIFO, "");
            break;
        case 'z':
            // Here `content` is a decimal count, not data: "1000" gives a file of 1000 zeros. Text
            // that is no number makes std::stoull throw.
            tar.add(member.path, AE_IFREG, "", "", false, std::stoull(member.content));
            break;
        }
    }
    return tar.finish();
}

// The control file of the test package. Tests cut or replace pieces of it by their exact text,
// such as "1.0-2" or "all", and one compares the device's status record with it field by field,
// including the continuation line that starts with a space. Changing a word here means changing
// those tests too.
const std::string goodControl = "Package: com.example.test\nVersion: 1.0-2\nArchitecture: all\n"
                                "Description: a test\n more of it\n";
// A minimal control file for tests that need several packages of different names installed at
// once, or a second version of one.
std::string controlOf(const std::string& package, const std::string& version = "1.0") {
    return "Package: " + package + "\nVersion: " + version +
           "\nArchitecture: all\nDescription: a test\n";
}

// Folders come before what they hold, and file.txt before the hard link to it. The 5 bytes of
// "hello" count in the size cap test, and the number of entries here is where manyEntries starts
// counting, so a change here moves both sums.
const std::vector<Member> goodData = {
    {"./", 'd', ""},
    {"./Library/", 'd', ""},
    {"./Library/Test/", 'd', ""},
    {"./Library/Test/file.txt", 'f', "hello"},
    {"./Library/Test/same.txt", 'h', "./Library/Test/file.txt"},
    {"./Library/Test/link", 'l', "file.txt"},
};

// A package of ar members; "control" and "data" stand for their archives, "debian-binary" for
// its version, any other name for a member of its own.
std::string deb(const std::string& control = goodControl,
                const std::vector<Member>& data = goodData,
                const std::vector<std::string>& members = {"debian-binary", "control", "data"},
                const std::vector<Member>& controlFiles = {}) {
    // The outer ar archive is not compressed; the two tar archives inside it are. Members are
    // written in the order of `members`, so a test can leave one out, swap them, or add one simply
    // by the list it passes.
    Writer ar(archive_write_set_format_ar_svr4, false);
    for (const std::string& name : members) {
        if (name == "debian-binary") ar.add(name, AE_IFREG, "2.0\n");
        if (name == "control") {
            // The control file goes first and the extra control files after it, so an extra entry
            // of any name or kind meets a package that is otherwise complete.
            std::vector<Member> controlArchive = {{"./control", 'f', control}};
            controlArchive.insert(controlArchive.end(), controlFiles.begin(), controlFiles.end());
            ar.add("control.tar.gz", AE_IFREG, dataArchive(controlArchive));
        }
        if (name == "data") ar.add("data.tar.gz", AE_IFREG, dataArchive(data));
        if (name != "debian-binary" && name != "control" && name != "data")
            ar.add(name, AE_IFREG, "for the package's maker");
    }
    return ar.finish();
}

// The good package with more files in its control archive. What is wrong with a package made from
// these is then in those files alone.
std::string withControlFiles(const std::vector<Member>& controlFiles) {
    return deb(goodControl, goodData, {"debian-binary", "control", "data"}, controlFiles);
}

// Puts the extra members after the good ones, so they meet folders and files the package has
// already named: an extra /Library/Test/file.txt is a second entry of that path, and an extra link
// can lead through /Library/Test. `goodData` itself is copied and stays as it is.
std::vector<Member> goodDataWith(std::vector<Member> extra) {
    std::vector<Member> data = goodData;
    data.insert(data.end(), extra.begin(), extra.end());
    return data;
}

class PackageTest : public ::testing::Test {
protected:
    // Writes a package or any other bytes into the scratch folder and returns the file's path for
    // use in an install line. The stream is a temporary that dies at the end of the statement, so
    // the file is flushed and closed before the path is returned. A file of the same name is
    // replaced.
    std::string write(const std::string& name, const std::string& bytes) {
        fs::path file = scratch / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    // The package file of the build, found beside the device's binaries by the name the build
    // defines.
    static fs::path builtPackage(const sim::Device& device) {
        return fs::path(device.binDir()) / ORLET_PACKAGE_FILE;
    }
    // Every entry of the device's folder: its kind and size, or where a link leads.
    static std::map<std::string, std::string> snapshot(const sim::Device& device) {
        // The keys are relative to the device's folder and have no leading slash, such as
        // "bin/sed". Two snapshots are equal when the same paths hold the same kinds, sizes and
        // link targets. Contents and times are not compared, so a rewrite with as many bytes would
        // not show.
        std::map<std::string, std::string> entries;
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(device.root().path())) {
            std::string path = entry.path().lexically_relative(device.root().path()).string();
            // The link test has to come first: is_directory follows a link, so a link to a folder
            // would be noted as "folder" and its target lost, and file_size would throw for a link
            // that leads nowhere.
            if (entry.is_symlink())
                entries[path] = "-> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_directory())
                entries[path] = "folder";
            else
                entries[path] = std::to_string(entry.file_size());
        }
        return entries;
    }
    // Takes a path as the device sees it, such as "/var/lib/dpkg/status", and reads the file of
    // this machine that stands for it.
    static std::string read(const sim::Device& device, const std::string& devicePath) {
        return fileText(device.root().hostPath(devicePath));
    }

    // One folder for each test, holding the packages written for it.
    ScratchFolder scratch{"package-test"};
};

TEST_F(PackageTest, TheBuiltPackageHasTheSubstrateLayoutAndATweaksControlFields) {
    sim::Device device;
    std::string deb = builtPackage(device).string();
    // Prints the whole control file when no field is named, so one call serves all the checks
    // below.
    std::string fields = output("dpkg-deb -f '" + deb + "'");
    // Each piece is looked for with its line end, so a longer value fails: "Name: Orlet\n" is not
    // found in "Name: Orlet 2\n". The last two are bare words that may stand anywhere in the
    // fields. The variable is a std::string because it is searched for and printed as one.
    for (const std::string field :
         {"Package: com.brennix.orlet\n", "Name: Orlet\n", "Version: " ORLET_VERSION "\n",
          "Architecture: " ORLET_DEVICE_ARCHITECTURE "\n",
          "Depends: mobilesubstrate, preferenceloader, firmware (>= 9.0), com.a3tweaks.flipswitch, "
          "libactivator\n",
          "Section: Tweaks\n", "Maintainer: Brennix <orlet@brennix.dev>\n",
          "Author: Brennix <orlet@brennix.dev>\n", "orlet-sim", "Linux"})
        EXPECT_NE(fields.find(field), std::string::npos) << field << " not in\n" << fields;
    EXPECT_EQ(fields.find("Homepage:"), std::string::npos) << "no home page is invented";

    // dpkg-deb's list of the data, as "./PATH" each; the device installed exactly these.
    std::set<std::string> listed;
    // Turns the names tar prints into device paths. "./Library/" has 10 characters, and substr(1,
    // 8) drops the leading dot and the trailing slash, giving "/Library"; a file keeps everything
    // after the dot. The entry "./" is skipped, as the device's record has no path for it.
    for (const std::string& line :
         linesOf(output("dpkg-deb --fsys-tarfile '" + deb + "' | tar -t")))
        if (line != "./")
            listed.insert(line.substr(1, line.back() == '/' ? line.size() - 2 : std::string::npos));
    for (const std::string name :
         {"Orlet.dylib", "Orlet.plist", "OrletBannerUI.dylib", "OrletBannerUI.plist"})
        EXPECT_TRUE(listed.count(plugins + name)) << name;
    for (const char* asset : {"/Library/Application Support/Orlet/battery@2x.png",
                              "/Library/Application Support/Orlet/OrletFSNC10.bundle/Info.plist"})
        EXPECT_TRUE(listed.count(asset)) << asset;
    EXPECT_FALSE(listed.count("/System")) << "the platform's own images are not Orlet's";

    nlohmann::json packages = sim::query(device, "show packages files").at("packages");
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0].at("package"), builtName);
    EXPECT_EQ(packages[0].at("version"), ORLET_VERSION);
    std::vector<std::string> files = packages[0].at("files");
    // Compared as sets, so the order of the record does not matter here, but a path missing on
    // either side does.
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), listed);
    for (const std::string& file : files)
        EXPECT_TRUE(fs::exists(device.root().hostPath(file))) << file;
    EXPECT_EQ(sim::query(device, "show packages").at("packages")[0],
              (nlohmann::json{{"package", builtName}, {"version", ORLET_VERSION}}))
        << "files only when asked";
    EXPECT_THROW(sim::query(device, "show packages files files"), sim::ScriptError);

    std::string status = read(device, "/var/lib/dpkg/status");
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // these two lines. The list below is checked the same way.
    EXPECT_EQ(status.rfind("Package: com.brennix.orlet\nStatus: install ok installed\n", 0), 0u)
        << status;
    // The list starts with "/." for the root itself, which the query's `files` leaves out.
    std::string list = read(device, "/var/lib/dpkg/info/com.brennix.orlet.list");
    EXPECT_EQ(list.rfind("/.\n/Library\n", 0), 0u) << list;
}

// What a command prints, and its exit status.
std::pair<std::string, int> run(const std::string& command) {
    // popen gives back only output, so the shell is made to print the status after it. For a
    // command that prints "abc\n" and exits with 2 the text is "abc\nstatus 2\n", which gives
    // {"abc\n", 2}. In a pipeline it is the status of the last command.
    std::string printed = output(command + "; echo \"status $?\"");
    // Searches from the end, so a "status " in the command's own output is not taken for the one
    // echoed here. Without any, the shell did not get that far, and -1 is returned, which no
    // command can exit with.
    std::size_t last = printed.rfind("status ");
    if (last == std::string::npos) return {printed, -1};
    return {printed.substr(0, last), std::stoi(printed.substr(last + 7))};
}

// The plug-ins a package carries, unpacked by dpkg-deb into `into`.
std::vector<fs::path> packagedPlugins(const fs::path& deb, const fs::path& into) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one. If the unpacking failed, the folder below may be missing and its
    // iterator then throws, which ends the test too.
    EXPECT_EQ(run("dpkg-deb -x '" + deb.string() + "' '" + into.string() + "'").second, 0) << deb;
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(into / "Library/MobileSubstrate/DynamicLibraries"))
        if (entry.path().extension() == ".dylib") found.push_back(entry.path());
    return found;
}

// Each package the build makes carries its plug-ins as a release does: stripped of symbols and
// debug information, exporting nothing of their own (their load-time routines are constructors,
// and neither the injection host nor the runtime looks anything up in them by name), and with no
// run path into the build folder (the process that loads them has the platform already).
TEST_F(PackageTest, BuiltPackagesCarryStrippedPluginsThatKeepTheirNamesToThemselves) {
    sim::Device device;
    // The standard library's headers keep its own names global (its templates' statics, and in
    // an unoptimised build the inline functions it leaves out of line), one copy for every image;
    // nothing else may be seen from outside.
    const std::regex standardLibrary("^_Z(GV|T[ISVHW])?Z?N?K?St.*");
    // Counts the plug-ins looked at, so that a package without any makes the test fail at the end
    // rather than pass with nothing checked.
    std::size_t checked = 0;
    for (const char* file : {ORLET_PACKAGE_FILE, ORLET_COLORBANNERS_PACKAGE_FILE}) {
        // Each package is unpacked into a folder named after its file, so the two don't mix.
        fs::path into = scratch.path() / file;
        for (const fs::path& plugin : packagedPlugins(fs::path(device.binDir()) / file, into)) {
            ++checked;
            std::string name = plugin.filename().string();
            // -D reads the dynamic symbol table, which stays when a library is stripped, and
            // --defined-only leaves out what the plug-in takes from others. The posix format puts
            // the name first on the line, up to the first space.
            auto [symbols, nmStatus] =
                run("nm -D --defined-only --format=posix '" + plugin.string() + "'");
            ASSERT_EQ(nmStatus, 0) << name << ": " << symbols;
            for (const std::string& line : linesOf(symbols)) {
                std::string symbol = line.substr(0, line.find(' '));
                EXPECT_TRUE(std::regex_match(symbol, standardLibrary))
                    << name << " exports " << symbol;
            }

            // The dynamic section is read once and used twice: for the libraries the plug-in needs
            // and for its run paths.
            auto [dynamic, readelfStatus] = run("readelf -d -W '" + plugin.string() + "'");
            ASSERT_EQ(readelfStatus, 0) << name;
            // The plug-in must name the platform library as one it needs, since it carries no path
            // of its own to the build's copy.
            EXPECT_NE(dynamic.find("Shared library: [liborlet_platform.so]"), std::string::npos)
                << name << " needs the platform\n"
                << dynamic;
            for (const std::string& line : linesOf(dynamic)) {
                if (line.find("(RPATH)") == std::string::npos &&
                    line.find("(RUNPATH)") == std::string::npos)
                    continue;
                // Takes the list between the brackets and splits it at the colons. From
                // "[$ORIGIN/lib:/build/out]" come "$ORIGIN/lib", which passes, and "/build/out",
                // which fails. Paths that start at $ORIGIN are relative to the plug-in, wherever
                // it is installed. A plug-in with no run path skips this part entirely.
                std::string paths = line.substr(line.find('[') + 1);
                paths = paths.substr(0, paths.find(']'));
                std::istringstream each(paths);
                for (std::string path; std::getline(each, path, ':');)
                    EXPECT_EQ(path.rfind("$ORIGIN", 0), 0u) << name << " has the run path " << path;
            }

            // Looks for the names of sections. The dynamic symbol table is called .dynsym and
            // doesn't match .symtab, so a stripped library that still exports symbols passes.
            auto [sections, sectionsStatus] = run("readelf -S -W '" + plugin.string() + "'");
            ASSERT_EQ(sectionsStatus, 0) << name;
            EXPECT_EQ(sections.find(".symtab"), std::string::npos) << name << " is not stripped";
            EXPECT_EQ(sections.find(".debug_"), std::string::npos) << name << " has debug info";
        }
    }
    EXPECT_EQ(checked, 3u) << "Orlet.dylib, OrletBannerUI.dylib and ColorBanners.dylib";
}

// ColorBanners' stand-in is a package of its own, laid out as any tweak: its plug-in and its filter
// list, in the text form tweak templates write, and a tweak's control fields.
TEST_F(PackageTest, ColorBannersIsATweakPackageOfItsOwn) {
    sim::Device device;
    std::string deb = (fs::path(device.binDir()) / ORLET_COLORBANNERS_PACKAGE_FILE).string();
    std::string fields = output("dpkg-deb -f '" + deb + "'");
    for (const std::string field :
         {"Package: com.fennick.colorbanners\n", "Name: ColorBanners\n",
          "Architecture: " ORLET_DEVICE_ARCHITECTURE "\n",
          "Depends: mobilesubstrate, firmware (>= 9.0)\n", "Section: Tweaks\n",
          "Maintainer: Brennix <orlet@brennix.dev>\n", "Author: Brennix <orlet@brennix.dev>\n"})
        EXPECT_NE(fields.find(field), std::string::npos) << field << " not in\n" << fields;
    // The whole listing is compared, so one file more than the plug-in and its filter list fails.
    // Sorting takes the order of the archive out of the comparison.
    EXPECT_EQ(output("dpkg-deb --fsys-tarfile '" + deb + "' | tar -t | sort"),
              "./\n./Library/\n./Library/MobileSubstrate/\n"
              "./Library/MobileSubstrate/DynamicLibraries/\n"
              "./Library/MobileSubstrate/DynamicLibraries/ColorBanners.dylib\n"
              "./Library/MobileSubstrate/DynamicLibraries/ColorBanners.plist\n");
    // With -O tar writes the file's bytes to standard output, so the filter list is read without
    // unpacking the package.
    std::string filter = output("dpkg-deb --fsys-tarfile '" + deb +
                                "' | tar -xO ./Library/MobileSubstrate/DynamicLibraries/"
                                "ColorBanners.plist");
    EXPECT_EQ(filter, "{ Filter = { Bundles = ( \"com.apple.springboard\" ); }; }\n");
}

// `install colorbanners` installs that package beside Orlet's, and its plug-in, filtered in the
// text form, loads into SpringBoard after Orlet.
TEST_F(PackageTest, InstallColorBannersAddsItsPackageBesideOrlet) {
    sim::Device device;
    sim::execute(device, "install colorbanners");
    nlohmann::json packages = sim::query(device, "show packages files").at("packages");
    ASSERT_EQ(packages.size(), 2u) << packages;
    EXPECT_EQ(packages[0].at("package"), builtName);
    EXPECT_EQ(packages[1].at("package"), "com.fennick.colorbanners");
    // The last entry of the record, which follows the order of the package's data.
    EXPECT_EQ(packages[1].at("files").back(), std::string(plugins) + "ColorBanners.plist");
    sim::execute(device, "boot");
    nlohmann::json springBoard = sim::query(device, "show processes").at("processes")[0];
    // JSON arrays are compared in order, so this fixes the order of the list as well as its
    // members. The empty `skipped` array below shows that the filter list in its text form was
    // read and matched.
    EXPECT_EQ(springBoard.at("plugins"), nlohmann::json::parse(R"(["ColorBanners","Orlet"])"));
    EXPECT_EQ(springBoard.at("skipped"), nlohmann::json::array());
}

// Without the built package SpringBoard loads no plug-in, and its own alert shows.
TEST_F(PackageTest, WithoutTheBuiltPackageSpringBoardHasNoOrlet) {
    // Both lines run before the boot, each on a device of its own, and must leave the same state:
    // nothing listed, an empty status file, and neither the plug-in's filter list nor the
    // package's record of files.
    for (const char* line : {"install none", "uninstall com.brennix.orlet"}) {
        sim::Device device;
        sim::execute(device, line);
        EXPECT_EQ(sim::query(device, "show packages").at("packages"), nlohmann::json::array())
            << line;
        EXPECT_FALSE(fs::exists(device.root().hostPath(std::string(plugins) + "Orlet.plist")));
        EXPECT_EQ(read(device, "/var/lib/dpkg/status"), "");
        EXPECT_FALSE(
            fs::exists(device.root().hostPath("/var/lib/dpkg/info/com.brennix.orlet.list")));
        // The alert needs a running SpringBoard, so the boot comes first. With no plug-in loaded
        // the alert is counted in `stockAlerts` and shows in the only window.
        sim::execute(device, "boot");
        sim::execute(device, "alert lowpower");
        nlohmann::json springBoard = sim::query(device, "show processes").at("processes")[0];
        EXPECT_EQ(springBoard.at("plugins"), nlohmann::json::array()) << line;
        EXPECT_EQ(springBoard.at("classes"), nlohmann::json::array()) << line;
        EXPECT_EQ(sim::query(device, "show system").at("system").at("stockAlerts"), 1) << line;
        nlohmann::json windows = sim::query(device, "show windows").at("windows");
        ASSERT_EQ(windows.size(), 1u) << line;
        EXPECT_EQ(windows[0].at("id"), "stockAlertWindow") << "SpringBoard's own alert, " << line;
    }
}

TEST_F(PackageTest, APackageIsInstalledBesideTheBuiltOneAndUninstalledWhole) {
    sim::Device device;
    // Kept to compare with after the uninstall: the built package's record must come back byte for
    // byte.
    std::string before = read(device, "/var/lib/dpkg/status");
    sim::execute(device, "install " + write("test.deb", deb()));
    nlohmann::json packages = sim::query(device, "show packages files").at("packages");
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].at("package"), builtName);
    EXPECT_EQ(packages[1].at("package"), "com.example.test");
    EXPECT_EQ(packages[1].at("version"), "1.0-2");
    // The paths come in the order of the data archive and without the archive's "./" entry.
    EXPECT_EQ(packages[1].at("files"),
              nlohmann::json::parse(R"(["/Library","/Library/Test","/Library/Test/file.txt",
                "/Library/Test/same.txt","/Library/Test/link"])"));
    EXPECT_FALSE(packages[1].contains("scripts")) << "it has none";
    EXPECT_TRUE(fs::exists(device.root().hostPath(std::string(plugins) + "Orlet.dylib")));
    EXPECT_EQ(read(device, "/Library/Test/same.txt"), "hello");
    EXPECT_EQ(fs::read_symlink(device.root().hostPath("/Library/Test/link")), "file.txt");
    // A new record is added after the ones already there, with an empty line between. The Status
    // field goes in after Package, and the other fields stay as the control file has them, the
    // continuation line included.
    EXPECT_EQ(read(device, "/var/lib/dpkg/status"),
              before + "\nPackage: com.example.test\nStatus: install ok installed\n"
                       "Version: 1.0-2\nArchitecture: all\nDescription: a test\n more of it\n");

    sim::execute(device, "uninstall com.example.test");
    // /Library/Test belonged to this package alone and goes with it, while /Library is shared with
    // the built package and stays.
    EXPECT_FALSE(fs::exists(device.root().hostPath("/Library/Test")));
    EXPECT_TRUE(fs::exists(device.root().hostPath(std::string(plugins) + "Orlet.dylib")))
        << "/Library is Orlet's too";
    EXPECT_EQ(read(device, "/var/lib/dpkg/status"), before);
    EXPECT_EQ(sim::query(device, "show packages").at("packages").size(), 1u);
    // The package is no longer installed, so a second uninstall of it is refused.
    EXPECT_THROW(sim::execute(device, "uninstall com.example.test"), sim::ScriptError);
    sim::execute(device, "boot");
    // The device has booted by now, and this line is taken only before the boot.
    EXPECT_THROW(sim::execute(device, "install none"), sim::ScriptError) << "a setup command";
}

// A package of a name installed already replaces it as an upgrade does: what the new version
// holds no more goes, and the package is listed once, with its new version.
TEST_F(PackageTest, APackageOfANameInstalledUpgradesIt) {
    sim::Device device;
    sim::execute(device, "install " + write("old.deb", deb()));
    std::string newer = goodControl;
    // Swaps the 5 characters of "1.0-2" for "2.0" and leaves the rest of the control file, the
    // name above all, as it was. The name is what makes the second install an upgrade.
    newer.replace(newer.find("1.0-2"), 5, "2.0");
    sim::execute(device, "install " + write("new.deb",
                                            deb(newer, {{"./Library/", 'd', ""},
                                                        {"./Library/Test/", 'd', ""},
                                                        {"./Library/Test/file.txt", 'f', "new"},
                                                        {"./Library/Test/added.txt", 'f', "+"}})));
    nlohmann::json packages = sim::query(device, "show packages").at("packages");
    ASSERT_EQ(packages.size(), 2u) << packages;
    EXPECT_EQ(packages[1].at("version"), "2.0");
    EXPECT_EQ(read(device, "/Library/Test/file.txt"), "new");
    EXPECT_EQ(read(device, "/Library/Test/added.txt"), "+");
    // same.txt and the link were in the old package and are not in the new one, so the upgrade has
    // to remove them.
    EXPECT_FALSE(fs::exists(device.root().hostPath("/Library/Test/same.txt")));
    // symlink_status looks at the link itself. A plain exists() follows links, so it would also
    // call a link gone when only its target is.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(device.root().hostPath("/Library/Test/link"))));

    // The built package again, as a file: an upgrade of itself, still listed once.
    sim::execute(device, "install " + builtPackage(device).string());
    packages = sim::query(device, "show packages").at("packages");
    ASSERT_EQ(packages.size(), 2u) << packages;
    // An upgrade moves the package to the end of the list. The built package was first and now
    // comes second, behind the test package.
    EXPECT_EQ(packages[0].at("package"), "com.example.test");
    EXPECT_EQ(packages[1].at("package"), builtName);
}

// An upgrade may turn a link of the earlier version into a folder, or a folder of it into a link,
// as dpkg lets it; a folder that holds what is not the earlier version's stays, and the upgrade is
// refused whole.
TEST_F(PackageTest, AnUpgradeMayTurnALinkIntoAFolderAndAFolderIntoALink) {
    // The same package name in both, so each install below is an upgrade of the one before. The
    // version may also go down: the link package, 1.0-2, is installed over the folder package,
    // 2.0.
    const std::string older = goodControl, newer = "Package: com.example.test\nVersion: 2.0\n"
                                                   "Architecture: all\nDescription: a test\n";
    // `thing` is a link to the folder `real` beside it. In the other layout `thing` is a folder
    // with a file of its own and `real` is gone, so an upgrade has to change the kind of one path
    // and remove another.
    const std::vector<Member> linked = {{"./Library/", 'd', ""},
                                        {"./Library/Test/", 'd', ""},
                                        {"./Library/Test/real/", 'd', ""},
                                        {"./Library/Test/real/file.txt", 'f', "real"},
                                        {"./Library/Test/thing", 'l', "real"}};
    const std::vector<Member> folder = {{"./Library/", 'd', ""},
                                        {"./Library/Test/", 'd', ""},
                                        {"./Library/Test/thing/", 'd', ""},
                                        {"./Library/Test/thing/file.txt", 'f', "own"}};
    std::string link = write("link.deb", deb(older, linked));
    std::string toFolder = write("folder.deb", deb(newer, folder));
    std::string toLink = write("link2.deb", deb(goodControl, linked));
    sim::Device device;
    fs::path thing = device.root().hostPath("/Library/Test/thing");
    sim::execute(device, "install " + link);
    ASSERT_TRUE(fs::is_symlink(thing));
    sim::execute(device, "install " + toFolder);
    // The status of the path itself is taken without following a link. is_directory on the path
    // alone would also be true of the link to `real`.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(thing)));
    EXPECT_EQ(read(device, "/Library/Test/thing/file.txt"), "own");
    EXPECT_FALSE(fs::exists(device.root().hostPath("/Library/Test/real")));
    sim::execute(device, "install " + toLink);
    EXPECT_TRUE(fs::is_symlink(thing));
    // This path now leads through the link, so it reads real/file.txt. The word "real" and not
    // "own" shows that the earlier folder and its file are gone.
    EXPECT_EQ(read(device, "/Library/Test/thing/file.txt"), "real");

    // A file of another package in the folder keeps it a folder.
    sim::execute(device, "install " + toFolder);
    // Puts a second package's file into the folder that the first one holds, so turning the folder
    // into a link would have to remove a file the upgraded package does not own.
    sim::execute(device, "install " + write("other.deb",
                                            deb(controlOf("com.example.other"),
                                                {{"./Library/Test/thing/other.txt", 'f', "o"}})));
    // Taken after both installs, so the refusal that follows is compared with the state right
    // before it.
    const auto before = snapshot(device);
    try {
        sim::execute(device, "install " + toLink);
        ADD_FAILURE() << "the folder became a link over another package's file";
    } catch (const sim::ScriptError& error) {
        // The whole message is compared. It starts with the package file's path, then names the
        // path on the device that stands in the way.
        EXPECT_EQ(std::string(error.what()),
                  toLink + ": the device's /Library/Test/thing is a folder, so its "
                           "/Library/Test/thing cannot go there");
    }
    EXPECT_EQ(snapshot(device), before);
    EXPECT_EQ(sim::query(device, "show packages").at("packages")[1].at("version"), "2.0");
}

// `install none` leaves the built package out and `install orlet` puts it back, beside what was
// installed in between; each may come again.
TEST_F(PackageTest, InstallOrletNamesTheBuiltPackage) {
    sim::Device device;
    // Emptied for each line, so only the list after the last line is checked. The lines give in
    // turn: nothing, nothing, ColorBanners, ColorBanners and Orlet, and the same two again.
    std::vector<std::string> names;
    for (const std::string line : {"install none", "install none", "install colorbanners",
                                   "install orlet", "install orlet"}) {
        sim::execute(device, line);
        names.clear();
        nlohmann::json packages = sim::query(device, "show packages").at("packages");
        for (const nlohmann::json& package : packages)
            names.push_back(package.at("package"));
    }
    // Orlet comes last because it was put back after ColorBanners was installed; its place at the
    // front is not kept.
    EXPECT_EQ(names, std::vector<std::string>({"com.fennick.colorbanners", builtName}));
    sim::execute(device, "boot");
    EXPECT_EQ(sim::query(device, "show processes").at("processes")[0].at("plugins"),
              nlohmann::json::parse(R"(["ColorBanners","Orlet"])"));
}

// A file of a package staged for dpkg-deb: a path under its root, DEBIAN/ for the control archive.
struct Staged {
    std::string path;
    std::string bytes;
    // What a plain data file gets. Scripts and plug-ins are given `executable` instead.
    fs::perms mode = fs::perms(0644);
};

// A package built as a tweak's build builds it, by dpkg-deb from a staged folder.
std::string dpkgDeb(const fs::path& folder, const std::string& name,
                    const std::vector<Staged>& files) {
    // The files are staged in "NAME.stage" beside the package they become, so two packages of
    // different names can be built in one folder.
    fs::path stage = folder / (name + ".stage"), deb = folder / name;
    for (const Staged& file : files) {
        fs::create_directories((stage / file.path).parent_path());
        std::ofstream(stage / file.path, std::ios::binary) << file.bytes;
        // A new file's mode depends on the umask of the process, so it is set outright. dpkg-deb
        // packs the modes it finds, and tests compare them on the device.
        fs::permissions(stage / file.path, file.mode);
    }
    // --root-owner-group records root as the owner whoever runs the test, and -Zgzip fixes the
    // compression rather than leaving it to dpkg-deb's default. Its standard error is joined to
    // the output so that a failed build says why.
    auto [printed, status] = run("dpkg-deb --root-owner-group -Zgzip --build '" + stage.string() +
                                 "' '" + deb.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << printed;
    fs::remove_all(stage);
    return deb.string();
}

// dpkg-deb refuses to build a package whose maintainer scripts are not executable, so the staged
// scripts need this mode.
const fs::perms executable = fs::perms(0755);

// A tweak laid out as a tweak template lays it out: its plug-in with a filter list in the old text
// form, and a postinst. It installs beside Orlet, its plug-in loads where its filter says, and its
// script is recorded, never run.
TEST_F(PackageTest, ATweakOfTheTemplatesLayoutInstallsBesideOrlet) {
    // A file outside the device that the postinst would create. As the script touches it on this
    // machine, its absence at the end shows that the script was not run.
    fs::path ran = scratch / "postinst-ran";
    const std::string postinst = "#!/bin/sh\ntouch '" + ran.string() + "'\n";
    // A real shared library built for the tests, since the plug-in is to be loaded. It writes a
    // line to the device's log when it loads, which is looked for below.
    const std::string library = fileText(ORLET_SIM_FIXTURE);
    const std::string folder = "Library/MobileSubstrate/DynamicLibraries/";
    std::string file = dpkgDeb(
        scratch.path(), "com.example.mytweak_0.0.1_" ORLET_DEVICE_ARCHITECTURE ".deb",
        {{"DEBIAN/control",
          "Package: com.example.mytweak\nName: MyTweak\nVersion: 0.0.1\n"
          "Architecture: " ORLET_DEVICE_ARCHITECTURE "\n"
          "Description: An awesome MobileSubstrate tweak!\n"
          "Maintainer: Someone <someone@example.com>\nAuthor: Someone <someone@example.com>\n"
          "Section: Tweaks\nDepends: mobilesubstrate\n"},
         {"DEBIAN/postinst", postinst, executable},
         {folder + "MyTweak.dylib", library, executable},
         {folder + "MyTweak.plist",
          "{ Filter = { Bundles = ( \"com.apple.mobilesms.notification\" ); }; }\n"}});
    sim::Device device;
    sim::execute(device, "install " + file);
    nlohmann::json packages = sim::query(device, "show packages").at("packages");
    ASSERT_EQ(packages.size(), 2u) << packages;
    EXPECT_EQ(packages[0].at("package"), builtName);
    EXPECT_FALSE(packages[0].contains("scripts"));
    EXPECT_EQ(packages[1].at("package"), "com.example.mytweak");
    // The script is listed by name in the query, and its text and mode are kept in the package's
    // records, as the next checks read them.
    EXPECT_EQ(packages[1].at("scripts"), nlohmann::json::array({"postinst"}));
    const std::string recorded = "/var/lib/dpkg/info/com.example.mytweak.postinst";
    EXPECT_EQ(read(device, recorded), postinst);
    EXPECT_EQ(fs::status(device.root().hostPath(recorded)).permissions() & fs::perms::all,
              executable);

    sim::execute(device, "boot");
    sim::execute(device, "launch com.apple.mobilesms.notification");
    nlohmann::json processes = sim::query(device, "show processes").at("processes");
    // The filter names the notification process alone, so SpringBoard, the first process, still
    // has only Orlet.
    EXPECT_EQ(processes[0].at("plugins"), nlohmann::json::array({"Orlet"}));
    EXPECT_EQ(processes[1].at("bundle"), "com.apple.mobilesms.notification");
    EXPECT_EQ(processes[1].at("plugins"), nlohmann::json::parse(R"(["MyTweak","OrletBannerUI"])"));
    std::vector<std::string> lines;
    // Keeps the two kinds of line this test is about, dpkg's and the fixture's, and leaves out
    // whatever else booting and launching write. The install comes before the launch, so dpkg's
    // line is first.
    for (const sim::LogEntry& entry : device.log())
        if (entry.process == "dpkg" || entry.text.find("fixture loaded") != std::string::npos)
            lines.push_back(entry.process + ": " + entry.text);
    EXPECT_EQ(lines, std::vector<std::string>(
                         {"dpkg: com.example.mytweak: postinst not run: maintainer scripts would "
                          "run on this machine, outside the device (recorded in "
                          "/var/lib/dpkg/info)",
                          "com.apple.mobilesms.notification: com.apple.mobilesms.notification "
                          "fixture loaded at 0"}));
    EXPECT_FALSE(fs::exists(ran)) << "the postinst ran";
}

// Every file of the control archive but the control file is kept beside the package's list, with
// its permissions; an upgrade keeps the new version's, and uninstalling removes them.
TEST_F(PackageTest, ControlFilesAreRecordedAsDpkgRecordsThem) {
    // The records of a package are files that share this prefix. A control file's name follows the
    // last dot, as in "com.example.test.preinst".
    const std::string info = "/var/lib/dpkg/info/com.example.test.";
    // Builds a package of the same name and version with the given control files, adding the
    // control file and one data file. Installing a second one is therefore an upgrade that changes
    // only the scripts. The list is taken by value because it is added to.
    auto package = [&](const std::string& name, std::vector<Staged> controlFiles) {
        controlFiles.push_back({"DEBIAN/control", goodControl});
        controlFiles.push_back({"Library/Test/file.txt", "hello"});
        return dpkgDeb(scratch.path(), name, controlFiles);
    };
    sim::Device device;
    sim::execute(device,
                 "install " +
                     package("scripts.deb", {{"DEBIAN/preinst", "#!/bin/sh\nexit 1\n", executable},
                                             {"DEBIAN/md5sums", "0123  Library/Test/file.txt\n"},
                                             {"DEBIAN/config", "#!/bin/sh\n", executable},
                                             {"DEBIAN/postrm", "#!/bin/sh\n", executable}}));
    // dpkg-deb writes the control archive in the order of the names.
    EXPECT_EQ(sim::query(device, "show packages").at("packages")[1].at("scripts"),
              nlohmann::json::parse(R"(["config","postrm","preinst"])"));
    // This preinst exits with 1, which would stop an install if it were run. The install goes
    // through, and the text is recorded as it is.
    EXPECT_EQ(read(device, info + "preinst"), "#!/bin/sh\nexit 1\n");
    EXPECT_EQ(read(device, info + "md5sums"), "0123  Library/Test/file.txt\n");
    EXPECT_EQ(fs::status(device.root().hostPath(info + "preinst")).permissions() & fs::perms::all,
              executable);
    // md5sums is kept like the scripts, with its own mode, but it is not listed among the scripts
    // above.
    EXPECT_EQ(fs::status(device.root().hostPath(info + "md5sums")).permissions() & fs::perms::all,
              fs::perms(0644));

    sim::execute(device, "install " + package("upgrade.deb",
                                              {{"DEBIAN/postinst", "#!/bin/sh\n", executable}}));
    EXPECT_EQ(sim::query(device, "show packages").at("packages")[1].at("scripts"),
              nlohmann::json::array({"postinst"}));
    // Records the new version has no file for must go at the upgrade. Otherwise the old preinst
    // would seem to belong to the new version.
    for (const char* gone : {"preinst", "md5sums", "config", "postrm"})
        EXPECT_FALSE(fs::exists(device.root().hostPath(info + gone))) << gone;
    EXPECT_TRUE(fs::exists(device.root().hostPath(info + "postinst")));
    sim::execute(device, "uninstall com.example.test");
    EXPECT_FALSE(fs::exists(device.root().hostPath(info + "postinst")));
    EXPECT_FALSE(fs::exists(device.root().hostPath(info + "list")));
    std::vector<std::string> logged;
    for (const sim::LogEntry& entry : device.log())
        logged.push_back(entry.process + ": " + entry.text);
    const std::string notRun = " not run: maintainer scripts would run on this machine, outside "
                               "the device (recorded in /var/lib/dpkg/info)";
    // The complete log: one line for each install, with the scripts in the package's order, none
    // for md5sums, and none for the uninstall although a postinst was recorded.
    EXPECT_EQ(logged,
              std::vector<std::string>({"dpkg: com.example.test: config, postrm, preinst" + notRun,
                                        "dpkg: com.example.test: postinst" + notRun}));
}

TEST_F(PackageTest, APackageMayNotOverwriteAnothersFile) {
    sim::Device device;
    // Installs the built package again from its file, so the ownership tested below is the one
    // that an upgrade leaves.
    sim::execute(device, "install " + builtPackage(device).string());
    std::string other =
        write("other.deb",
              deb(goodControl,
                  {{"./Library/MobileSubstrate/DynamicLibraries/Orlet.dylib", 'f', "mine"}}));
    // Compared after the refusal to show that neither the file nor any record has changed.
    auto before = snapshot(device);
    try {
        sim::execute(device, "install " + other);
        ADD_FAILURE() << "installed over Orlet.dylib";
    } catch (const sim::ScriptError& error) {
        // Looks for the owner's name in the message and leaves the rest of the wording open.
        EXPECT_NE(std::string(error.what()).find("belongs to com.brennix.orlet"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(snapshot(device), before);
}

// A package the device must refuse: what is wrong with it, how to make its bytes, and a part of
// the message that refuses it. The bytes come from a function that gets the device, because one
// case needs the built package's own file.
struct BadPackage {
    const char* what;
    std::function<std::string(const sim::Device&)> bytes;
    const char* message;
};

TEST_F(PackageTest, APackageTheDeviceCannotTakeIsABadLineAndLeavesNothing) {
    // Replaces the first place where `from` stands and works on a copy. If `from` is not in the
    // text, string::replace throws, so a control file that has changed shows up here rather than
    // as a package without its flaw.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // Each case has one flaw in a package that is good otherwise, so the message can be traced to
    // it. The link cases need the way followed and not just the text read: /Library/out -> "../.."
    // goes to "/" and then above it, and "up/.." looks like /Library/Test, but `up` leads to "/",
    // so the ".." after it leaves the device.
    const BadPackage cases[] = {
        {"no package", [](auto&) { return std::string("just some text\n"); },
         "it is no Debian package"},
        {"truncated",
         [](const sim::Device& device) {
             // The first half of the real package: its start is that of a Debian package, and it
             // breaks off inside a member. This tells damage apart from a file that is no package
             // at all.
             std::string bytes = fileText(builtPackage(device));
             return bytes.substr(0, bytes.size() / 2);
         },
         "the package is damaged"},
        {"no data",
         [](auto&) {
             // The member list ends before the data, so the empty data given here is not even
             // written.
             return deb(goodControl, {}, {"debian-binary", "control"});
         },
         "it has no data archive"},
        {"data first",
         [](auto&) {
             // The second member is the data archive, where the control archive has to stand. The
             // order of the members counts, not just their presence.
             return deb(goodControl, goodData, {"debian-binary", "data"});
         },
         "where its control.tar archive belongs"},
        {"no version", [&](auto&) { return deb(replace(goodControl, "Version: 1.0-2\n", "")); },
         "has no Version field"},
        {"another architecture",
         [&](auto&) { return deb(replace(goodControl, "all", "iphoneos-arm")); },
         "is for iphoneos-arm, not for this device's"},
        {"a name that is a path",
         [&](auto&) { return deb(replace(goodControl, "com.example.test", "../../x")); },
         "is not one dpkg takes"},
        {"an absolute path",
         [](auto&) {
             // The path starts with a slash instead of the "./" of the others.
             return deb(goodControl, goodDataWith({{"/etc/x", 'f', "x"}}));
         },
         "an absolute path"},
        {"a climbing path",
         [](auto&) {
             // Library, then "..", is the device's root; the second ".." would leave it.
             return deb(goodControl, goodDataWith({{"./Library/../../x", 'f', "x"}}));
         },
         "climbs out with .."},
        {"a link out",
         [](auto&) {
             // Relative to the folder the link lies in, /Library: the first ".." is the root and
             // the second is above it.
             return deb(goodControl, goodDataWith({{"./Library/out", 'l', "../.."}}));
         },
         "leads outside the device"},
        {"an absolute link",
         [](auto&) {
             // An absolute target would be taken from the root of this machine and not from the
             // device's folder.
             return deb(goodControl, goodDataWith({{"./Library/out", 'l', "/etc"}}));
         },
         "leads outside the device"},
        {"a link out through a link",
         [](auto&) {
             // `up` lies in /Library/Test and leads to "/". `out` goes through `up` and one step
             // higher, which is outside, though its text alone would reduce to the folder it lies
             // in.
             return deb(goodControl, goodDataWith({{"./Library/Test/up", 'l', "../.."},
                                                   {"./Library/Test/out", 'l', "up/.."}}));
         },
         "leads outside the device"},
        {"a file inside a link",
         [](auto&) {
             // `in` leads to the folder Test beside it, so writing in/x would put the file into
             // /Library/Test, a path the package does not name.
             return deb(goodControl, goodDataWith({{"./Library/in", 'l', "Test"},
                                                   {"./Library/in/x", 'f', "x"}}));
         },
         "inside its link /Library/in"},
        {"a pipe",
         [](auto&) {
             return deb(goodControl, goodDataWith({{"./Library/pipe", 'p', ""}}));
         },
         "which is no folder, file or link"},
        {"a file twice",
         [](auto&) {
             // The good data holds this path already, so the second entry would overwrite the
             // first.
             return deb(goodControl, goodDataWith({{"./Library/Test/file.txt", 'f', "x"}}));
         },
         "holds /Library/Test/file.txt twice"},
        {"a folder in the control archive",
         [](auto&) {
             return withControlFiles({{"./scripts/", 'd', ""}});
         },
         "its control archive holds scripts, which is no file dpkg keeps"},
        {"a control file in a folder",
         [](auto&) {
             return withControlFiles({{"./scripts/postinst", 'f', ""}});
         },
         "its control archive holds scripts/postinst, which is no file dpkg keeps"},
        {"a control file named with a dot",
         [](auto&) {
             return withControlFiles({{"./postinst.orig", 'f', ""}});
         },
         "its control archive holds postinst.orig, which is no file dpkg keeps"},
        {"a control file named as dpkg's own list",
         [](auto&) {
             // `list` is the name under which the device keeps a package's list of files.
             // Accepting it would let a package write its own, and this one claims /etc.
             return withControlFiles({{"./list", 'f', "/etc\n"}});
         },
         "its control archive holds list, which is no file dpkg keeps"},
        {"a link in the control archive",
         [](auto&) {
             return withControlFiles({{"./postinst", 'l', "/bin/sh"}});
         },
         "its control archive holds postinst, which is no file dpkg keeps"},
        {"a control file twice",
         [](auto&) {
             return withControlFiles({{"./postinst", 'f', "a"}, {"./postinst", 'f', "b"}});
         },
         "its control archive holds postinst twice"},
        {"control files past 1 MiB",
         [](auto&) {
             // Each file is 600 KiB and stays below the limit; together they are 1200 KiB against
             // 1024, so it is the sum that is refused.
             return withControlFiles({{"./md5sums", 'f', std::string(600 * 1024, 'x')},
                                      {"./shlibs", 'f', std::string(600 * 1024, 'x')}});
         },
         "its control archive's files besides control hold more than 1 MiB"},
        {"a file in a folder's place",
         [](auto&) {
             // The device has a folder at this path, and a file can't take its place.
             return deb(goodControl, goodDataWith({{"./var/mobile", 'f', "x"}}));
         },
         "the device's /var/mobile is a folder"},
        {"a folder in a link's place",
         [](auto&) {
             // /bin/grep is a link on the device, so a folder entry there does not match what it
             // finds.
             return deb(goodControl, goodDataWith({{"./bin/grep/", 'd', ""}}));
         },
         "the device's /bin/grep is no folder"},
    };
    sim::Device device;
    // One device serves all the cases and is photographed once, before the first. Whatever a
    // refused package leaves behind shows in the case that left it and in those after.
    auto before = snapshot(device);
    nlohmann::json packages = sim::query(device, "show packages");
    int count = 0;
    for (const BadPackage& bad : cases) {
        // The name has a space, as in "bad 1.deb", so the install line below has to put the path
        // in quotes.
        std::string file = write("bad " + std::to_string(++count) + ".deb", bad.bytes(device));
        try {
            sim::execute(device, "install '" + file + "'");
            ADD_FAILURE() << bad.what << ": installed";
        } catch (const sim::ScriptError& error) {
            std::string message = error.what();
            // The message must begin with the path of the package, and the part that names the
            // flaw may come anywhere after it.
            EXPECT_EQ(message.rfind(file + ": ", 0), 0u) << bad.what << ": " << message;
            EXPECT_NE(message.find(bad.message), std::string::npos) << bad.what << ": " << message;
        }
        EXPECT_EQ(snapshot(device), before) << bad.what;
        EXPECT_EQ(sim::query(device, "show packages"), packages) << bad.what;
    }
}

// Every file, folder and link under a device's folder but its records: kind, permissions,
// size and time of each (a folder's time is when it was made, as with dpkg).
std::map<std::string, std::string> placed(const sim::DeviceRoot& root) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.path())) {
        std::string path = entry.path().lexically_relative(root.path()).string();
        // The paths have no leading slash, so these prefixes are the device's state folder and
        // everything under /var, dpkg's records included.
        if (path.starts_with(".device") || path.starts_with("var")) continue;
        struct stat info {};
        // lstat describes a link itself. With stat a link would be listed with the mode, size and
        // time of its target.
        lstat(entry.path().c_str(), &info);
        entries[path] = std::to_string(info.st_mode);
        // A folder adds only its mode, as its time is that of its making and differs between two
        // installs. For the rest the time goes down to the nanosecond, so a copy must keep a
        // file's time exactly to compare equal.
        if (!S_ISDIR(info.st_mode))
            entries[path] += " " + std::to_string(info.st_size) + " " +
                             std::to_string(info.st_mtim.tv_sec) + "." +
                             std::to_string(info.st_mtim.tv_nsec);
    }
    return entries;
}

// The build's unpacked copy serves only the very file it was made from, and what it places is
// what reading the package places.
TEST_F(PackageTest, TheUnpackedCopyPlacesWhatThePackageHoldsWhileItMatches) {
    // A copy of the built package in the scratch folder, because the test changes its time and has
    // an unpacked copy made beside it; the build's own file is left alone.
    fs::path deb = scratch / "copy.deb";
    {
        sim::Device device;
        fs::copy_file(builtPackage(device), deb);
    }
    sim::writeUnpackedCopy(deb, ORLET_DEVICE_ARCHITECTURE);
    const std::string image = "/Library/Application Support/Orlet/battery.png";
    using From = sim::Packages::FromCopy;
    // Installs into a new, empty device root each time and returns what was placed there and how
    // many names one image file has. The count is taken while the root still exists. It shows
    // which way was taken: 2 when the device's file is a hard link to the unpacked copy's, 1 when
    // the device has a file of its own.
    auto install = [&](From how) {
        sim::DeviceRoot root;
        sim::Packages(root, ORLET_DEVICE_ARCHITECTURE).install(deb, how);
        return std::pair(placed(root), fs::hard_link_count(root.hostPath(image)));
    };
    // The reference: the package itself is read and the copy is not used. The other ways must
    // place the same modes, sizes and times.
    auto [read, readLinks] = install(From::No);
    EXPECT_EQ(readLinks, 1u);
    // The second name is the file in the unpacked copy. Copying, on the next line, places the same
    // entries with one name.
    EXPECT_EQ(install(From::Link), std::pair(read, std::uintmax_t{2}));
    EXPECT_EQ(install(From::Copy), std::pair(read, std::uintmax_t{1}));

    // The package's time no longer matches the one the copy was made from, so even a request to
    // link falls back to reading the package, and the count is 1.
    fs::last_write_time(deb, fs::last_write_time(deb) + std::chrono::seconds(1));
    EXPECT_EQ(install(From::Link).second, 1u) << "the package changed since";
    // Makes the copy anew for the changed time. Without this the next check would fall back for
    // the old reason and show nothing about the changed file.
    sim::writeUnpackedCopy(deb, ORLET_DEVICE_ARCHITECTURE);
    // relative_path() is needed because `image` starts with a slash, and joining an absolute path
    // with `/` would drop the scratch folder. The added permission changes one file of the copy;
    // the install then has to give the package's own mode, not this one.
    fs::permissions(scratch / "copy.unpacked/tree" / fs::path(image).relative_path(),
                    fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_EQ(install(From::Link), std::pair(read, std::uintmax_t{1}))
        << "a file of the copy changed since";
}

// The build's registry tool and drawn system assets, which every temporary device links to, and
// a decoy file outside the device.
class ReachTest : public PackageTest {
protected:
    // Runs before each test of this class: writes the decoy and makes the folder that serves as
    // the place for temporary devices.
    void SetUp() override {
        std::ofstream(decoy(), std::ios::binary) << "a file of this machine's, not the device's\n";
        fs::create_directories(scratch / "tmp");
    }
    fs::path decoy() const { return scratch / "decoy"; }
    // Taken before and after a run; the two must be equal. It covers the files outsideFiles
    // gathers for this orlet-sim and the decoy.
    std::map<std::string, std::string> outside() const {
        return outsideFiles(ORLET_SIM, {decoy()});
    }
    // Runs `script` in the scratch folder through orlet-sim: its status and standard error.
    std::pair<int, std::string> run(const std::string& script) {
        // Hides the free function run() within this class, and gives its pair the other way round:
        // the status first, then the text. The script runs in a process of its own, so its exit
        // status and its cleaning up are tested too.
        std::ofstream(scratch / "script.sim") << script;
        // Changing into the scratch folder lets scripts name packages without a path. TMPDIR puts
        // the temporary device into scratch/tmp, where the check below can see whether it is gone.
        // Standard output is dropped, and standard input is empty.
        std::string command = "cd '" + scratch.string() + "' && TMPDIR='" +
                              (scratch / "tmp").string() +
                              "' '" ORLET_SIM "' run script.sim >/dev/null 2>err.txt </dev/null";
        int status = std::system(command.c_str());
        std::string text = fileText(scratch / "err.txt");
        // Removed so that the next run in the same test starts without it.
        fs::remove(scratch / "err.txt");
        EXPECT_TRUE(fs::is_empty(scratch / "tmp")) << "a temporary device was left behind";
        // -1 when the shell did not exit by itself, which matches none of the statuses the tests
        // expect.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
    }
};

struct Reach {
    const char* what;
    std::vector<Member> data;
    std::string message; // after "FILE: "
};

// These pieces are shared by the messages of the cases below, which are compared in full. The
// texts that start with a comma follow a path in the message.
const std::string assets = "/System/Library/PrivateFrameworks/BulletinBoard.framework";
const std::string assetsWhat = ", the device's folder of system assets";
const std::string programWhat = ", the device's link to a program of this machine";
const std::string stateWhat = ", the device's own state folder";

std::vector<Member> pidLinks() {
    std::vector<Member> links;
    // One link for each process number from 1 to 4096. The refusal names the first entry that is
    // wrong, so the message expected for this case ends in partial-1.
    for (int pid = 1; pid <= 4096; ++pid)
        links.push_back(
            {"./.device/battery.json.partial-" + std::to_string(pid), 'l', "../usr/sbin/ioreg"});
    return links;
}

// Packages that reach for the device's state, the build's files or this machine's programs: each
// is refused whole, as the line that installs it, and nothing outside the device changes.
TEST_F(ReachTest, APackageReachingOutOfItsPlaceIsRefusedAndChangesNothing) {
    // Targets are relative to the folder of the link: from /.device, "../usr/sbin/ioreg" is the
    // device's /usr/sbin/ioreg. Links are followed through other links of the same package, as
    // with `top`, which leads to "/", so that "top/.device" is /.device. The last case names the
    // file first and only then turns its folder into a link.
    const Reach cases[] = {
        {"the clock's partial file, a link to the registry tool",
         goodDataWith({{"./.device/clock.json.partial", 'l', "../usr/sbin/ioreg"}}),
         "it holds /.device/clock.json.partial, inside /.device" + stateWhat},
        {"the battery's partial file of every process, links to the registry tool",
         goodDataWith(pidLinks()),
         "it holds /.device/battery.json.partial-1, inside /.device" + stateWhat},
        {"the clock's partial file, a link to a system asset",
         goodDataWith({{"./.device/clock.json.partial", 'l',
                        "../System/Library/PrivateFrameworks/BulletinBoard.framework/"
                        "SectionIcons/Generic.png"}}),
         "it holds /.device/clock.json.partial, inside /.device" + stateWhat},
        {"the state folder itself", goodDataWith({{"./.device/", 'd', ""}}),
         "it holds /.device, which is the device's own state folder"},
        {"a hard link in the state folder",
         goodDataWith({{"./.device/clock.json.partial", 'h', "./Library/Test/file.txt"}}),
         "it holds /.device/clock.json.partial, inside /.device" + stateWhat},
        {"a link into the state folder",
         goodDataWith({{"./Library/Test/clock", 'l', "../../.device/clock.json"}}),
         "it holds the link /Library/Test/clock -> ../../.device/clock.json, which leads into "
         "/.device" +
             stateWhat},
        {"a link into the state folder through another link",
         goodDataWith(
             {{"./Library/Test/top", 'l', "../.."}, {"./Library/Test/state", 'l', "top/.device"}}),
         "it holds the link /Library/Test/state -> top/.device, which leads into /.device" +
             stateWhat},
        {"a link onto the system assets",
         goodDataWith({{"./Library/Test/icon", 'l',
                        "../../System/Library/PrivateFrameworks/BulletinBoard.framework/"
                        "SectionIcons/Generic.png"}}),
         "it holds the link /Library/Test/icon -> ../../System/Library/PrivateFrameworks/"
         "BulletinBoard.framework/SectionIcons/Generic.png, which leads into " +
             assets + assetsWhat},
        {"a file over a system asset",
         goodDataWith({{"./System/Library/PrivateFrameworks/BulletinBoard.framework/SectionIcons/"
                        "Generic.png",
                        'f', "not an icon"}}),
         "it holds " + assets + "/SectionIcons/Generic.png, inside " + assets + assetsWhat},
        {"a link onto a program of this machine",
         goodDataWith({{"./Library/Test/tool", 'l', "../../usr/sbin/ioreg"}}),
         "it holds the link /Library/Test/tool -> ../../usr/sbin/ioreg, which leads onto "
         "/usr/sbin/ioreg" +
             programWhat},
        {"a link onto a program of this machine through another link",
         goodDataWith(
             {{"./Library/Test/bin", 'l', "../../bin"}, {"./Library/Test/editor", 'l', "bin/sed"}}),
         "it holds the link /Library/Test/editor -> bin/sed, which leads onto /bin/sed" +
             programWhat},
        {"a link through a program of this machine",
         goodDataWith({{"./Library/Test/deeper", 'l', "../../bin/grep/x"}}),
         "it holds the link /Library/Test/deeper -> ../../bin/grep/x, which leads through "
         "/bin/grep" +
             programWhat},
        {"a file over a program of this machine", goodDataWith({{"./bin/sed", 'f', "#!/bin/sh\n"}}),
         "it holds /bin/sed, which is the device's link to a program of this machine"},
        {"a hard link to a program of this machine",
         goodDataWith({{"./Library/Test/ioreg", 'h', "./usr/sbin/ioreg"}}),
         "it holds /Library/Test/ioreg, a hard link to ./usr/sbin/ioreg, a file it does not hold "
         "before it"},
        {"a link placed over an entry before it",
         goodDataWith({{"./Library/Other/clock.json.partial", 'f', "x"},
                       {"./Library/Other", 'l', "../.device"}}),
         "it holds /Library/Other/clock.json.partial inside its link /Library/Other"},
    };
    const auto before = outside();
    for (const Reach& reach : cases) {
        SCOPED_TRACE(reach.what);
        // Written over for each case, so the script can stay the same.
        std::string file = write("reach.deb", deb(goodControl, reach.data));
        auto [status, err] = run("install reach.deb\nclock 10:00\nboot\nbattery level=20\n"
                                 "wait 1\n");
        EXPECT_EQ(status, 2);
        // The whole of standard error is compared, so a second message would fail. The script
        // gives a bare file name, but the message has the full path.
        EXPECT_EQ(err, "script.sim:1: " + file + ": " + reach.message + "\n");
        EXPECT_EQ(outside(), before);
    }
}

// Links at every name the device's writers once used, and at the names themselves: the device's
// state is written beside them, never through them.
TEST_F(ReachTest, TheDeviceWritesItsStateThroughNoLink) {
    const auto before = outside();
    for (const char* target : {"../usr/sbin/ioreg", "../bin/sed",
                               "../System/Library/PrivateFrameworks/BulletinBoard.framework/"
                               "SectionIcons/Generic.png"}) {
        SCOPED_TRACE(target);
        sim::Device device;
        // The tests plant their links here straight through the file system, not by a package,
        // which would be refused.
        fs::path state = device.root().path() / ".device";
        auto plant = [&](const std::string& name) { fs::create_symlink(target, state / name); };
        plant("clock.json.partial");
        // The device runs inside this process, so a name made from its process number would be hit
        // by the first of these links. The 63 numbers after it are covered as well.
        for (const char* name : {"battery.json", "lowpower", "brightness", "switches.json"})
            for (int pid = getpid(); pid < getpid() + 64; ++pid)
                plant(name + std::string(".partial-") + std::to_string(pid));
        // These lines make the device write its clock and battery files while the links are in
        // place.
        sim::execute(device, "clock 10:00");
        sim::execute(device, "boot");
        sim::execute(device, "battery level=20");
        sim::execute(device, "wait 1");
        // symlink_status is used so that a link to a regular file does not pass for one. Both
        // names must be files of the device's own.
        for (const char* name : {"clock.json", "battery.json"})
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(state / name))) << name;
        EXPECT_EQ(outside(), before);
    }
}

// A line of a script and, when the device refuses it, what its refusal says.
struct Line {
    // An empty `refused` means that the line is expected to succeed. Otherwise it is a part of the
    // error's message.
    std::string text;
    std::string refused;
};

// Each line as it goes: refused with those words, or done.
void runLines(sim::Device& device, const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        // Both ways are checked: a line that goes through must have expected no refusal, and a
        // line that throws must have expected one. A later line runs whatever became of the one
        // before it.
        try {
            sim::execute(device, line.text);
            EXPECT_EQ(line.refused, "") << "it was done";
        } catch (const sim::ScriptError& error) {
            // Needed apart from the search below, because an empty text is found in any message,
            // so an unexpected refusal would pass that one.
            EXPECT_NE(line.refused, "") << error.what();
            EXPECT_NE(std::string(error.what()).find(line.refused), std::string::npos)
                << error.what();
        }
    }
}

const std::string intoState = ", which leads into /.device, the device's own state folder";
const std::string wouldIntoState = " would lead into /.device, the device's own state folder";
// From /var/mobile/Library three steps up are "/", then comes b/.device. With no /b this leads
// nowhere. With /b as a link to "." it is "/" again, and the whole way ends in /.device.
const std::string chainLink = "/var/mobile/Library/Preferences -> ../../../b/.device";

// The device's own files as a test takes them before and after: its state folder, its links to
// this machine's programs and its system assets.
std::map<std::string, std::string> ownFiles(const std::map<std::string, std::string>& entries) {
    // Works on a snapshot's keys, which have no leading slash, and tests how they begin. Changes
    // elsewhere, such as a preferences file written where it belongs, are left out on purpose,
    // since the lines run between two snapshots may make them.
    std::map<std::string, std::string> own;
    for (const auto& [path, what] : entries)
        if (path.starts_with(".device") || path.starts_with("usr/sbin") ||
            path.starts_with("bin") || path.starts_with("System"))
            own[path] = what;
    return own;
}

// The lines that once wrote, read or removed through links of the device: each writes where it
// should, or is refused; none of them reaches through a link out of the device or into its state.
const std::vector<std::string> throughLinks = {
    "prefs domain=injected x=1",
    "prefs x=1",
    "prefs-raw RAW",
    "uninstall com.example.p",
    "uninstall com.example.a",
    "remove /var/mobile/Library/Preferences/locked",
    "remove /b/.device/locked",
};

// Links of two packages that lead into the device's state folder only together: a link into a
// folder the device has none of, and the link that makes that folder the device's "/". However
// they come (the link first or second, the folder on the way removed by an uninstall in between,
// one package holding both, an upgrade adding the second), the package that would complete the
// way is refused, and the lines after it write, read and remove nothing through the links.
TEST_F(ReachTest, LinksOfSeveralPackagesAreJudgedTogetherAsTheDeviceWillBe) {
    // The folders above the link, listed so that the package that holds it is complete by itself.
    const std::vector<Member> onTheWay = {
        {"./var/", 'd', ""}, {"./var/mobile/", 'd', ""}, {"./var/mobile/Library/", 'd', ""}};
    // Neither link is wrong alone: this one leads to a path the device does not have, and the next
    // leads to the folder it lies in. Together they give a way into the state folder.
    const Member preferencesLink = {"./var/mobile/Library/Preferences", 'l', "../../../b/.device"};
    const Member rootLink = {"./b", 'l', "."};
    auto with = [&](std::vector<Member> members, const std::vector<Member>& more) {
        members.insert(members.end(), more.begin(), more.end());
        return members;
    };
    // `a` holds the first link and `b` the second. `both` has the name of `a` with a higher
    // version, so it can be installed by itself or as an upgrade of `a`.
    std::string a =
        write("a.deb", deb(controlOf("com.example.a"), with(onTheWay, {preferencesLink})));
    std::string both = write("both.deb", deb(controlOf("com.example.a", "2.0"),
                                             with(onTheWay, {preferencesLink, rootLink})));
    std::string b = write("b.deb", deb(controlOf("com.example.b"), {rootLink}));
    // A file in the preferences folder, which holds no folder of its own: the file goes with
    // `remove` of the folder, and its record stays.
    write("p.deb",
          deb(controlOf("com.example.p"), {{"./var/mobile/Library/Preferences/locked", 'f', "p"}}));
    // Makes /b a real folder with a file in it, so the link /b of the other package can't be
    // placed until this package is uninstalled.
    write("c.deb", deb(controlOf("com.example.c"), {{"./b/", 'd', ""}, {"./b/kept", 'f', "c"}}));
    write("raw.plist", "<plist><dict/></plist>");
    // Clears the place for the link. The folder is removed, but com.example.p stays recorded with
    // a file in it, so its uninstall later has a path that would lead through the link.
    const std::vector<Line> start = {{"install " + (scratch / "p.deb").string(), ""},
                                     {"remove /var/mobile/Library/Preferences", ""}};
    // Each variant takes another way to the same pair of links. The message depends on which
    // package is judged: one that holds the link itself is told "it holds the link", while one
    // that only completes the way is told "with it, the link" and which installed package that
    // link is of.
    const struct {
        const char* what;
        std::vector<Line> lines;
    } cases[] = {
        {"the link first, then the link that completes it",
         {{"install " + a, ""},
          {"install " + b, b + ": with it, the link " + chainLink +
                               " of com.example.a, which is installed," + wouldIntoState}}},
        {"the link that completes it first",
         {{"install " + b, ""},
          {"install " + a, a + ": it holds the link " + chainLink + intoState}}},
        {"the folder on the way removed by an uninstall",
         {{"install " + (scratch / "c.deb").string(), ""},
          {"install " + a, ""},
          {"install " + b, b + ": its /b belongs to com.example.c, which is installed"},
          {"uninstall com.example.c", ""},
          {"install " + b, b + ": with it, the link " + chainLink +
                               " of com.example.a, which is installed," + wouldIntoState}}},
        {"both in one package",
         {{"install " + both, "it holds the link " + chainLink + intoState}}},
        {"an upgrade adding the link that completes it",
         {{"install " + a, ""},
          {"install " + both, both + ": it holds the link " + chainLink + intoState}}},
    };
    const auto outsideBefore = outside();
    for (const auto& variant : cases) {
        SCOPED_TRACE(variant.what);
        sim::Device device;
        // Taken before the first package, so it covers the installs as well as the lines after
        // them.
        const auto own = ownFiles(snapshot(device));
        runLines(device, start);
        runLines(device, variant.lines);
        for (std::string line : throughLinks) {
            // RAW stands for the path of the plist file, known only once the scratch folder
            // exists. The last three characters are replaced in a copy of the line, so the shared
            // list stays as it is for the next variant.
            if (line.ends_with("RAW"))
                line.replace(line.size() - 3, 3, (scratch / "raw.plist").string());
            try {
                sim::execute(device, line);
            } catch (const sim::ScriptError&) {
                // Refused, or nothing to do: either way, nothing may go through a link.
            }
        }
        // Whether a line was done or refused is left open above; what counts is that the device's
        // own files and those outside are the same as before.
        EXPECT_EQ(ownFiles(snapshot(device)), own);
        EXPECT_EQ(outside(), outsideBefore);
    }
}

// Links that a process of the device could make in it, on the way to the files that scripts write,
// read and remove: a write follows a link only while it stays inside the device and out of its
// state folder, and a removal, `remove` and `uninstall` alike, follows none.
TEST_F(ReachTest, NoLineWritesOrRemovesThroughALinkMadeInTheDevice) {
    // A folder of this machine with a file named `locked`, the name the uninstall and remove lines
    // below go for. If one of them followed the link, this file would be the one lost.
    const fs::path away = scratch / "away";
    fs::create_directories(away);
    std::ofstream(away / "locked") << "a file of this machine's\n";
    const std::string icons =
        "System/Library/PrivateFrameworks/BulletinBoard.framework/SectionIcons";
    const std::string outOfState = "/var/mobile/Library/Preferences leads through a link into "
                                   "/.device, the device's own state folder";
    // A prefs line reads its file before it writes it, and names the file.
    const std::string out = " leads out of the device";
    // The links are made straight in the device's folder, so no install judges them. From
    // /var/mobile/Library three steps up are the device's root, and a fourth leaves it. An empty
    // `refused` marks the ways that stay inside the device and out of its state folder; there the
    // prefs lines must succeed.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // device path, target
        std::string refused;                                    // what a write there says
    } cases[] = {
        {"a way into the state folder through two links",
         {{"var/mobile/Library/Preferences", "../../../b/.device"}, {"b", "."}},
         outOfState},
        {"a link into the state folder",
         {{"var/mobile/Library/Preferences", "../../../.device"}},
         outOfState},
        {"a link that climbs out of the device",
         {{"var/mobile/Library/Preferences",
           "../../../../" + away.lexically_relative(scratch.path().root_path()).string()}},
         out},
        {"a link to a folder of this machine",
         {{"var/mobile/Library/Preferences", away.string()}},
         out},
        {"a link onto the system assets",
         {{"var/mobile/Library/Preferences", "../../../" + icons}},
         ""},
        {"a link that stays inside the device",
         {{"var/mobile/Library/Preferences", "../../../b"}, {"b", "elsewhere"}},
         ""},
    };
    // The two names are those of files that exist behind the links: `locked` in the state folder
    // and in `away`, Generic.png among the system assets. An uninstall that followed the link
    // would remove one of them.
    write("p.deb", deb(controlOf("com.example.p"),
                       {{"./var/mobile/Library/Preferences/locked", 'f', "p"},
                        {"./var/mobile/Library/Preferences/Generic.png", 'f', "p"}}));
    std::string raw = write("raw.plist", "<plist><dict/></plist>");
    const auto outsideBefore = outsideFiles(ORLET_SIM, {decoy(), away});
    for (const auto& planted : cases) {
        SCOPED_TRACE(planted.what);
        sim::Device device;
        sim::execute(device, "install " + (scratch / "p.deb").string());
        fs::path root = device.root().path();
        // The end of the way in the last case, where `b` leads. It is made on each device, before
        // the links.
        fs::create_directories(root / "elsewhere");
        // An empty file in the state folder for a removal to hit, if one went through the link.
        std::ofstream(root / ".device/locked") << "";
        // The package's folder has to go before a link can be made at its path. The package stays
        // recorded as installed.
        fs::remove_all(root / "var/mobile/Library/Preferences");
        for (const auto& [path, target] : planted.links)
            fs::create_symlink(target, root / path);
        // Taken once the links and the extra state file are in place, so what the test itself made
        // does not count as a change.
        const auto own = ownFiles(snapshot(device));
        runLines(device, {{"prefs domain=injected x=1", planted.refused},
                          {"prefs x=1", planted.refused},
                          {"prefs-raw " + raw, planted.refused}});
        // A line that succeeds must also have written its file, here found through the link.
        if (planted.refused.empty()) {
            EXPECT_TRUE(fs::is_regular_file(
                root / "var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist"));
        }
        // The uninstall succeeds though the package's files can't be reached except through the
        // link. The file beyond the link can't be removed, but the link can, because that takes
        // nothing at its far end.
        runLines(device,
                 {{"uninstall com.example.p", ""},
                  {"remove /var/mobile/Library/Preferences/locked",
                   "/var/mobile/Library/Preferences/locked lies beyond a link, and nothing is "
                   "removed through one"},
                  {"remove /var/mobile/Library/Preferences", ""}});
        // Without symlink_status a link that leads nowhere would count as gone while it is still
        // there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / "var/mobile/Library/Preferences")))
            << "the link itself is removed";
        auto after = ownFiles(snapshot(device));
        // Compared entry by entry rather than as whole maps, because with the link onto the system
        // assets the prefs lines may add a file among them. What was there before has to be
        // unchanged.
        for (const auto& [path, what] : own) {
            auto found = after.find(path);
            EXPECT_TRUE(found != after.end() && found->second == what) << path << " changed";
        }
        // In the state folder nothing may be added either, so there a new path is a failure.
        for (const auto& [path, what] : after)
            EXPECT_TRUE(!path.starts_with(".device") || own.count(path)) << path << " is new";
        EXPECT_EQ(outsideFiles(ORLET_SIM, {decoy(), away}), outsideBefore);
    }
}

// goodData and empty files in /Library/Many, `count` entries in all.
std::vector<Member> manyEntries(std::size_t count) {
    // The good data has 6 entries and the folder makes 7, so a count of 100001 gives 99994 empty
    // files, named from 0 up. A count below 7 still gives these 7.
    std::vector<Member> entries = goodDataWith({{"./Library/Many/", 'd', ""}});
    for (std::size_t i = 0; entries.size() < count; ++i)
        entries.push_back({"./Library/Many/" + std::to_string(i), 'f', ""});
    return entries;
}

// A package past what a device takes, or of a form another tool would read otherwise: refused
// whole as the line that installs it, with the limit named, and nothing outside the device changes.
TEST_F(ReachTest, APackagePastTheCapsOrOfAnUnclearFormIsRefused) {
    // The files of the first case add up to one byte past the limit: 134217728 + 134217724 + 5 =
    // 268435457, while 256 MiB is 268435456. The hard link in the good data adds nothing.
    constexpr std::size_t half = 128 << 20;
    // The packages are made by functions, so each is built when its turn comes and the large ones
    // are not in memory together.
    const struct {
        const char* what;
        std::function<std::string()> bytes;
        std::string message;
    } cases[] = {
        {"files of 256 MiB and a byte in all",
         [] {
             // With the 5 bytes of file.txt.
             return deb(goodControl,
                        goodDataWith({{"./Library/Test/zeros", 'z', std::to_string(half)},
                                      {"./Library/Test/more", 'z', std::to_string(half - 4)}}));
         },
         "its data unpacks to more than 256 MiB, the most a device takes"},
        {"100,001 entries", [] { return deb(goodControl, manyEntries(100001)); },
         "its data holds more than 100,000 entries, the most a device takes"},
        {"a second data archive",
         [] {
             // The extra name is taken by deb() as a member of its own and holds a line of text,
             // not an archive. It is refused for its name.
             return deb(goodControl, goodData, {"debian-binary", "control", "data", "data.tar.xz"});
         },
         "it holds a second data archive, data.tar.xz"},
        {"a member's name with a line end",
         [] {
             // The line end is inside the member's name. The package has its three usual members
             // besides, in their order.
             return deb(goodControl, goodData, {"debian-binary", "_x\ny", "control", "data"});
         },
         "it holds a member whose name has a control character"},
    };
    const auto before = outside();
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.what);
        std::string file = write("refused.deb", refused.bytes());
        auto [status, err] = run("install refused.deb\nboot\n");
        EXPECT_EQ(status, 2);
        // The whole of standard error, so the boot line after the refused install was not reached.
        EXPECT_EQ(err, "script.sim:1: " + file + ": " + refused.message + "\n");
        EXPECT_EQ(outside(), before);
    }
}

// Whether a temporary device under `tmp` has begun to place the many files of manyEntries in its
// staging folder.
bool placingMany(const fs::path& tmp) {
    // The device makes and removes folders while this looks at them, so the calls that report
    // through an error code are used: a folder that is gone or not yet there means "not placing
    // yet" and doesn't throw. The caller asks again. Finding the file "0" of /Library/Many shows
    // that the many files have begun.
    std::error_code error;
    for (fs::directory_iterator device(tmp, error), end; !error && device != end;
         device.increment(error))
        for (fs::directory_iterator staging(device->path() / ".device", error);
             !error && staging != end; staging.increment(error))
            if (staging->path().filename().string().starts_with("unpacking-") &&
                fs::exists(staging->path() / "Library/Many/0", error))
                return true;
    return false;
}

// SIGTERM in the middle of a large install ends the run with 128+15 and no word, and the
// temporary device is removed (after the run, by a process of its own): the install never reaches
// the package's last entry, which the device would refuse with status 2.
TEST_F(ReachTest, AStopSignalEndsALargeInstallAndLeavesNothing) {
    // Below the limit of 100,000 entries, so the package is not refused for its size, and large
    // enough that placing it takes a while.
    std::vector<Member> data = manyEntries(90000);
    data.push_back({"./bin/sed", 'f', "#!/bin/sh\n"});
    write("large.deb", deb(goodControl, data));
    std::ofstream(scratch / "script.sim") << "install large.deb\nboot\n";
    const auto before = outside();
    // Made before the fork, so the child has its paths ready and does little between fork and
    // exec.
    const std::string tmp = (scratch / "tmp").string(), err = (scratch / "err.txt").string();
    pid_t child = fork();
    if (child == 0) {
        // Sets the child up as ReachTest::run does with the shell, but without one, so that the
        // signal goes to orlet-sim itself. _exit leaves at once, without running the test
        // program's exit handlers a second time in the child.
        if (chdir(scratch.string().c_str()) != 0 || setenv("TMPDIR", tmp.c_str(), 1) != 0 ||
            !std::freopen(err.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout))
            _exit(126);
        execl(ORLET_SIM, ORLET_SIM, "run", "script.sim", static_cast<char*>(nullptr));
        // Reached only when execl has failed, as it does not return otherwise.
        _exit(127);
    }
    ASSERT_GT(child, 0);
    bool placing = false;
    // Asks about once a millisecond, at least a minute in all, and stops as soon as files are
    // being placed. A signal sent earlier would not test an install that is under way.
    for (int tries = 0; tries < 60000 && !(placing = placingMany(tmp)); ++tries)
        usleep(1000);
    // EXPECT and not ASSERT, so that the child is still stopped and waited for when this fails.
    EXPECT_TRUE(placing) << "the install never began placing the package";
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The run has to end by exiting, not by the signal itself: an exit with 128 + 15 = 143 means
    // that the program caught SIGTERM and finished in its own way.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(fileText(err), "");
    // Removed by a process of its own once the run has ended.
    for (int tries = 0; tries < 60000 && !fs::is_empty(scratch / "tmp"); ++tries)
        usleep(1000);
    EXPECT_TRUE(fs::is_empty(scratch / "tmp")) << "the temporary device was left behind";
    EXPECT_EQ(outside(), before);
}

} // namespace
