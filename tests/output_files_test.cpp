// The files a run writes for the user (a screenshot, a recording, the gallery's page, the
// package's copy), each at the very name it was given, in a shared sticky folder: a link another
// user placed there is refused and left as it is, with the private file it leads to unchanged in
// bytes and mode; a new file is 0644 less the umask, never mkstemp's 0600 nor 0666 less it; an
// older regular file is replaced. Each through its own command line, in a folder of its own.

#include "testing/device_folder.h"
#include "testing/outside_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

std::string writtenText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string packageName() {
    std::string name;
    std::getline(std::istringstream(writtenText(ORLET_BUILD_DIR "/package-file")), name);
    return name;
}

// One way a run writes a file for the user: the file's name in the shared folder, the command
// line that writes it (run in the row's folder) and how it ends when a link is at the name.
struct Output {
    std::string name;
    std::string file;
    std::string command;
    int refusedStatus;
    std::string refusal; // standard error; {dir} stands for the row's folder
};

std::vector<Output> outputs() {
    std::string package = packageName();
    return {
        {"Screenshot", "shot.png", "'" ORLET_SIM "' run screenshot.sim", 2,
         "screenshot.sim:2: shared/shot.png is a link: not writing through it\n"},
        {"Record", "screen.webp", "'" ORLET_SIM "' run record.sim", 2,
         "record.sim:2: shared/screen.webp is a link: not writing through it\n"},
        {"Gallery", "index.html", "'" ORLET_SIM "' gallery --out shared/index.html screenshot.sim",
         2, "orlet-sim: shared/index.html is a link: not writing through it\n"},
        {"Package", package,
         "BUILD_DIR='" ORLET_BUILD_DIR "' '" ORLET_SOURCE_DIR
         "/scripts/package' --no-build --out shared",
         1, "package: {dir}/shared/" + package + " is a link: not writing through it\n"},
    };
}

// What is at the output's name before the run, and the umask the run has.
enum class Before { LinkToAPrivateFile, LinkToNothing, Nothing, OlderFile };
struct Case {
    std::string name;
    Before before;
    mode_t umask;
    mode_t expectedMode; // of the file written
};

const std::vector<Case> cases = {
    {"LinkToAPrivateFile", Before::LinkToAPrivateFile, 022, 0},
    {"LinkToNothing", Before::LinkToNothing, 022, 0},
    {"NewFileUmask002", Before::Nothing, 002, 0644},
    {"NewFileUmask027", Before::Nothing, 027, 0640},
    {"OlderFile", Before::OlderFile, 022, 0644},
};

struct Row {
    Output output;
    Case when;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.output.name << row.when.name;
}

std::vector<Row> rows() {
    std::vector<Row> all;
    for (const Output& output : outputs())
        for (const Case& when : cases)
            all.push_back({output, when});
    return all;
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class OutputFile : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        fs::create_directories(folder / "tmp");
        fs::create_directory(shared());
        fs::permissions(shared(), fs::perms::all | fs::perms::sticky_bit);
        std::ofstream(folder / "screenshot.sim") << "boot\nscreenshot shared/shot.png\n";
        std::ofstream(folder / "record.sim")
            << "boot\nrecord start shared/screen.webp\nwait 0.2\nrecord stop\n";
        std::ofstream(privateFile()) << "a file only its owner reads\n";
        fs::permissions(privateFile(), fs::perms::owner_read | fs::perms::owner_write);
    }

    fs::path shared() const { return folder / "shared"; }
    fs::path privateFile() const { return folder / "private.txt"; }

    ScratchFolder folder{"output-file"};
};

TEST_P(OutputFile, GoesToItsOwnName) {
    const auto& [output, when] = GetParam();
    fs::path name = shared() / output.file;
    switch (when.before) {
    case Before::LinkToAPrivateFile:
        fs::create_symlink("../private.txt", name);
        break;
    case Before::LinkToNothing:
        fs::create_symlink("../made-through-the-link", name);
        break;
    case Before::Nothing:
        break;
    case Before::OlderFile:
        std::ofstream(name) << "an older file";
        fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write);
        break;
    }
    bool linked = fs::is_symlink(fs::symlink_status(name));
    fs::path linkTarget = linked ? fs::read_symlink(name) : fs::path();
    const auto outside = outsideFiles(ORLET_SIM, {privateFile()});

    std::ostringstream umask;
    umask << std::oct << when.umask;
    std::string command = "cd '" + folder.string() + "' && umask 0" + umask.str() + " && TMPDIR='" +
                          (folder / "tmp").string() + "' " + output.command +
                          " >out.txt 2>err.txt </dev/null";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    std::string err = writtenText(folder / "err.txt");

    EXPECT_EQ(outsideFiles(ORLET_SIM, {privateFile()}), outside) << "a file outside changed";
    EXPECT_EQ(modeOf(privateFile()), 0600u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "made-through-the-link")));
    EXPECT_TRUE(fs::is_empty(folder / "tmp")) << "a temporary file was left behind";
    EXPECT_EQ(std::distance(fs::directory_iterator(shared()), {}), 1)
        << "the output and nothing else: no partial file";
    if (linked) {
        std::string expected = output.refusal;
        if (std::size_t at = expected.find("{dir}"); at != std::string::npos)
            expected.replace(at, 5, folder.string());
        EXPECT_EQ(WEXITSTATUS(status), output.refusedStatus) << err;
        EXPECT_EQ(err, expected);
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(name))) << "the link was replaced";
        EXPECT_EQ(fs::read_symlink(name), linkTarget);
        return;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
    EXPECT_EQ(modeOf(name), when.expectedMode);
    EXPECT_GT(fs::file_size(name), 100u);
    if (output.name == "Package") {
        EXPECT_EQ(writtenText(name), writtenText(ORLET_BUILD_DIR "/bin/" + output.file));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, OutputFile, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return info.param.output.name + info.param.when.name;
                         });

// The fingerprint that every "nothing outside changed" check compares: blind to a change, those
// checks would pass whatever a run did.
TEST(Fingerprint, TellsApartEveryChangeOfAFile) {
    ScratchFolder folder("fingerprint");
    auto write = [&folder](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    std::string original(200000, 'a');
    original[123456] = 'b';
    const std::string taken = fingerprint(write("original", original));
    EXPECT_EQ(fingerprint(write("same bytes", original)), taken);

    std::string oneByte = original;
    oneByte[123456] = 'c';
    std::string longer = original + '\0';
    const struct {
        const char* what;
        std::string fingerprint;
    } changes[] = {
        {"one byte changed", fingerprint(write("one byte", oneByte))},
        {"a byte more", fingerprint(write("longer", longer))},
        {"empty", fingerprint(write("empty", ""))},
        {"missing", fingerprint(folder / "nothing here")},
        {"a folder", fingerprint(folder.path())},
    };
    for (const auto& change : changes)
        EXPECT_NE(change.fingerprint, taken) << change.what;
    EXPECT_EQ(fingerprint(folder / "nothing here"), "missing");
}

} // namespace
