// The command lines a newcomer meets first: every script in scripts/ answers --help and -h without
// running anything and names an option it does not know; orlet-sim names the subcommand or option
// it did not understand, with the one probably meant; the tour prints short lines, its queries'
// JSON only when asked.

#include "testing/device_folder.h"
#include "testing/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Each test drives a script or the orlet-sim binary through a real shell and judges what a user
// would see: exit status, the two output streams and the files left behind. `run` is the common
// path and returns a Ran; the fixtures ScriptFolder and Tour only build the environment and
// command line that they pass to it. It deletes its own capture files before returning, which the
// later checks for an empty or unchanged folder depend on.
struct Ran {
    int status = -1;
    std::string out, err;
};

// Characters, not bytes: the tour's lines hold × and ….
std::size_t characters(const std::string& line) {
    std::size_t count = 0;
    // The loop variable is unsigned so that the mask sees plain byte values. UTF-8 continuation
    // bytes have the form 10xxxxxx and are skipped: × is C3 97, where C3 counts and 97 does not,
    // so it adds one.
    for (unsigned char c : line)
        count += (c & 0xC0) != 0x80;
    return count;
}

// Runs a shell command line in `folder`, its output kept in files there and removed afterwards.
Ran run(const ScratchFolder& folder, const std::string& command) {
    // The redirections bind to the last simple command only, so `command` has to be a single one,
    // with any variables set in front of it. Input from /dev/null gives a program that reads its
    // input an immediate end instead of a wait for the terminal.
    std::string line =
        "cd '" + folder.string() + "' && " + command + " >run.out 2>run.err </dev/null";
    int status = std::system(line.c_str());
    Ran result;
    // std::system returns a wait status, not an exit code. Death by a signal is mapped the way
    // shells report it, so SIGSEGV, number 11, reads as 139 and cannot pass for an expected 0, 1
    // or 2.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = fileText(folder / "run.out");
    result.err = fileText(folder / "run.err");
    // Both files must go before a test looks at the folder: the orlet-sim tests expect it to be
    // empty after a refused command.
    fs::remove(folder / "run.out");
    fs::remove(folder / "run.err");
    return result;
}

// The names come from the source tree at run time, so a script added to scripts/ is held to the
// same rules without a change here. Subfolders are skipped.
std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(ORLET_SOURCE_DIR "/scripts"))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting keeps failures in the same order from run
    // to run.
    std::sort(names.begin(), names.end());
    return names;
}

// A folder where a script could do nothing unseen: every program that sets up, builds, tests or
// installs is a stand-in that notes its call and fails, the build folder and the temporary folder
// are its own.
class ScriptFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder / "stand-ins");
        fs::create_directories(folder / "tmp");
        // mkdir, mktemp and cp are on the list so that a script cannot even prepare its work
        // unnoticed. The fixture makes its own folders through std::filesystem, which these do not
        // touch.
        for (const char* program :
             {"cmake", "ninja", "ctest", "apt-get", "sudo", "dpkg", "dpkg-query", "dpkg-deb", "git",
              "clang", "clang++", "chromium", "mkdir", "mktemp", "cp", "tar"}) {
            fs::path stand = folder / "stand-ins" / program;
            std::ofstream(stand) << "#!/bin/sh\necho \"" << program << " $*\" >>'"
                                 << (folder / "calls").string() << "'\nexit 1\n";
            fs::permissions(stand, fs::perms::owner_all);
        }
    }

    Ran script(const std::string& name, const std::string& arguments) {
        return run(folder, "PATH='" + (folder / "stand-ins").string() + "':\"$PATH\" BUILD_DIR='" +
                               (folder / "build").string() + "' TMPDIR='" +
                               (folder / "tmp").string() + "' '" ORLET_SOURCE_DIR "/scripts/" +
                               name + "' " + arguments);
    }

    // What the script did that it should not have: every call of a stand-in, every file made.
    void expectNothingRan(const std::string& what) {
        EXPECT_FALSE(fs::exists(folder / "calls")) << what << " ran " << fileText(folder / "calls");
        EXPECT_FALSE(fs::exists(folder / "build")) << what << " made the build folder";
        EXPECT_TRUE(fs::is_empty(folder / "tmp")) << what << " left a temporary file";
        // The tests call this once for each script and flag in one folder, so the notes are
        // cleared to keep one script's calls from being blamed on the next.
        fs::remove(folder / "calls");
    }

    ScratchFolder folder{"scripts"};
};

TEST_F(ScriptFolder, EveryScriptAnswersHelpAndRunsNothing) {
    std::vector<std::string> names = scriptNames();
    // Guards the loop below, which would pass without checking anything if the listing came back
    // empty or lacked a main script.
    for (const char* expected : {"build", "setup", "test", "tour", "package"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const std::string& name : names)
        for (const char* flag : {"--help", "-h"}) {
            std::string what = "scripts/" + name + " " + flag;
            Ran help = script(name, flag);
            EXPECT_EQ(help.status, 0) << what << ": " << help.err;
            // The first letter is left out so that both "Usage: " and "usage: " match.
            EXPECT_NE(help.out.find("sage: "), std::string::npos) << what << ": " << help.out;
            EXPECT_EQ(help.err, "") << what;
            expectNothingRan(what);
        }
}

TEST_F(ScriptFolder, EveryScriptNamesAnUnknownOption) {
    for (const std::string& name : scriptNames()) {
        std::string what = "scripts/" + name + " --no-such-option";
        Ran refused = script(name, "--no-such-option");
        EXPECT_EQ(refused.status, 2) << what << ": " << refused.err;
        EXPECT_NE(refused.err.find("--no-such-option"), std::string::npos) << what << refused.err;
        EXPECT_EQ(refused.out, "") << what;
        expectNothingRan(what);
    }
}

TEST(OrletSimCommandLine, NamesWhatItDidNotUnderstand) {
    struct Row {
        std::string arguments, message;
    };
    const std::string more = "\nRun with --help for more information.\n";
    // The rows cover a near miss, which gets a guess, and a word like nothing known, which gets
    // none; options stand before and after the subcommand. For `--rot=folder` only the part before
    // the equals sign is named. No x.sim exists in the folder, so the complaint has to come before
    // the script is opened.
    for (const Row& row : std::vector<Row>{
             {"runn x.sim", "unknown subcommand runn (did you mean run?)"},
             {"galery x.sim", "unknown subcommand galery (did you mean gallery?)"},
             {"frobnicate", "unknown subcommand frobnicate"},
             {"--verison", "unknown option --verison (did you mean --version?)"},
             {"--frobnicate run x.sim", "unknown option --frobnicate"},
             {"run --rooot folder x.sim", "unknown option --rooot (did you mean --root?)"},
             {"run x.sim --rot=folder", "unknown option --rot (did you mean --root?)"},
             {"run -x x.sim", "unknown option -x"},
             {"gallery --outt page.html x.sim", "unknown option --outt (did you mean --out?)"},
         }) {
        // A new folder for each row, so that a file written by one command cannot be charged to
        // another.
        ScratchFolder folder{"cli"};
        Ran refused = run(folder, "'" ORLET_SIM "' " + row.arguments);
        EXPECT_EQ(refused.status, 2) << row.arguments;
        EXPECT_EQ(refused.err, "orlet-sim: " + row.message + more) << row.arguments;
        EXPECT_EQ(refused.out, "") << row.arguments;
        EXPECT_TRUE(fs::is_empty(folder.path())) << row.arguments << " wrote a file";
    }
}

// The profiles for a tool as JSON, and for a person as a table of the same rows: each one a
// device boots as.
TEST(OrletSimCommandLine, ListsTheProfilesAsATableAndAsJson) {
    ScratchFolder folder{"cli"};
    Ran json = run(folder, "'" ORLET_SIM "' profiles --json");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    nlohmann::json profiles = nlohmann::json::parse(json.out).at("profiles");
    ASSERT_GE(profiles.size(), 6u);
    // The comparison is between parsed values, so spacing and the order of keys do not matter, but
    // a missing, extra or changed field does. It also fixes which profile is listed first.
    EXPECT_EQ(profiles[0],
              nlohmann::json::parse(R"({"name":"iphone5s","model":"iPhone6,2","ios":"9.3.5",
                "screen":[320,568],"idiom":"phone","description":"iPhone 5s, iOS 9.3.5"})"));
    Ran table = run(folder, "'" ORLET_SIM "' profiles");
    ASSERT_EQ(table.status, 0) << table.err;
    std::vector<std::string> lines = linesOf(table.out);
    // The table has one heading line above the rows and one line below them, hence the two extra.
    // This is an ASSERT because the loop indexes `lines` by row.
    ASSERT_EQ(lines.size(), profiles.size() + 2) << table.out;
    EXPECT_EQ(lines[0].rfind("NAME ", 0), 0u) << lines[0];
    for (std::size_t row = 0; row < profiles.size(); ++row) {
        const nlohmann::json& profile = profiles[row];
        // Reading by words makes the column widths irrelevant. The description has spaces in it
        // and comes after the five columns read here, so it is not compared.
        std::istringstream words(lines[row + 1]);
        std::string name, model, ios, screen, idiom;
        words >> name >> model >> ios >> screen >> idiom;
        EXPECT_EQ(name, profile.at("name"));
        EXPECT_EQ(model, profile.at("model"));
        EXPECT_EQ(ios, profile.at("ios"));
        // The JSON holds the screen as two numbers and the table as one word: [320,568] must
        // appear as 320x568.
        EXPECT_EQ(screen, profile.at("screen")[0].dump() + "x" + profile.at("screen")[1].dump());
        EXPECT_EQ(idiom, profile.at("idiom"));
        std::ofstream(folder / "profile.sim") << "device profile=" << name.c_str() << "\nboot\n";
        Ran booted =
            run(folder, "TMPDIR='" + folder.string() + "' '" ORLET_SIM "' run profile.sim");
        EXPECT_EQ(booted.status, 0) << name << ": " << booted.err;
        EXPECT_EQ(booted.err, "") << name;
    }
    fs::remove(folder / "profile.sim");
}

// The package's copy goes where a regular file may be, never into a FIFO.
TEST(PackageScript, CopiesThePackageIntoARegularFileOnly) {
    ScratchFolder folder{"package-copy"};
    // The build notes the package's file name on the first line of package-file; `at` throws, and
    // so fails the test, if that file is empty.
    std::string name = linesOf(fileText(ORLET_BUILD_DIR "/package-file")).at(0);
    std::string command = "BUILD_DIR='" ORLET_BUILD_DIR "' '" ORLET_SOURCE_DIR
                          "/scripts/package' --no-build --out out";
    fs::create_directory(folder / "out");
    // The FIFO takes exactly the name the copy would have. Opening a FIFO for writing blocks until
    // there is a reader, and `run` has no time limit, so the script must look at the target before
    // it opens it.
    ASSERT_EQ(mkfifo((folder / "out" / name).c_str(), 0600), 0);
    Ran refused = run(folder, command);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "package: cannot write " + (folder / "out" / name).string() +
                               ": it is not a regular file (a FIFO, a device or a socket is never "
                               "replaced)\n");
    EXPECT_TRUE(fs::is_fifo(folder / "out" / name));
    fs::remove(folder / "out" / name);

    // The second half shows that the refusal is about the kind of file, not about the name being
    // taken: an ordinary file there is replaced.
    std::ofstream(folder / "out" / name) << "an older package";
    Ran copied = run(folder, command);
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(copied.out, (folder / "out" / name).string() + "\n");
    EXPECT_EQ(fileText(folder / "out" / name), fileText(ORLET_BUILD_DIR "/bin/" + name));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), {}), 1) << "a partial copy";
}

// The tour on this build, into a folder of its own.
class Tour : public ::testing::Test {
protected:
    // `pictures` is a relative name and lands in the scratch folder because `run` changes there
    // first. The temporary folder is separate, so TearDown can tell leftovers from results.
    Ran tour(const std::string& options) {
        fs::create_directories(folder / "tmp");
        return run(folder, "BUILD_DIR='" ORLET_BUILD_DIR "' TMPDIR='" + (folder / "tmp").string() +
                               "' '" ORLET_SOURCE_DIR "/scripts/tour' --no-build " + options +
                               " pictures");
    }

    // The file of each picture the tour's scripts take, in the order of tour/order.txt.
    std::vector<std::string> pictures() {
        std::string command = "'" ORLET_SIM "' gallery --list";
        for (const std::string& name : linesOf(fileText(ORLET_SOURCE_DIR "/tour/order.txt")))
            if (!name.empty() && name.front() != '#')
                command += " '" ORLET_SOURCE_DIR "/tour/" + name + "'";
        Ran list = run(folder, command);
        EXPECT_EQ(list.status, 0) << list.err;
        std::vector<std::string> files;
        for (const std::string& line : linesOf(list.out))
            files.push_back(line.substr(0, line.find('\t')));
        return files;
    }

    // This runs even when an ASSERT has ended the test body early. It needs the `tmp` folder that
    // `tour` makes, so a test of this fixture has to call `tour`.
    void TearDown() override {
        EXPECT_TRUE(fs::is_empty(folder / "tmp")) << "the tour left a temporary file";
    }

    ScratchFolder folder{"tour"};
};

TEST_F(Tour, PrintsAShortLineAStep) {
    Ran done = tour("");
    ASSERT_EQ(done.status, 0) << done.err;
    std::vector<std::string> lines = linesOf(done.out), files = pictures();
    ASSERT_EQ(files.size(), 20u);
    for (const std::string& line : lines) {
        EXPECT_LE(characters(line), 120u) << line;
        // Searching backwards from position 0 can match only at the start, so a brace further
        // along the line is allowed.
        EXPECT_NE(line.rfind('{', 0), 0u) << "a query's JSON: " << line;
    }
    for (const std::string& file : files) {
        EXPECT_TRUE(fs::is_regular_file(folder / "pictures" / file)) << file;
        // The two leading blanks and the one after the name make this a match of the whole name: a
        // file whose name merely begins with this one is not counted.
        auto shown = [&](const std::string& line) { return line.rfind("  " + file + " ", 0) == 0; };
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), shown), 1) << file << " in\n"
                                                                       << done.out;
    }
    // Without two lines the unsigned `lines.size() - 2` below would wrap around to a huge index.
    ASSERT_GE(lines.size(), 2u);
    // The folder's links are resolved before comparing, as the path must equal the printed one
    // character for character.
    fs::path gallery = fs::canonical(folder / "pictures") / "index.html";
    EXPECT_TRUE(fs::is_regular_file(gallery));
    EXPECT_EQ(lines[lines.size() - 2],
              "The gallery of the tour's 20 pictures: " + gallery.string());
    EXPECT_NE(lines.back().rfind("The tour took ", 0), std::string::npos) << lines.back();
}

TEST_F(Tour, VerbosePrintsEveryQuerysJson) {
    Ran done = tour("--verbose");
    ASSERT_EQ(done.status, 0) << done.err;
    std::vector<std::string> lines = linesOf(done.out);
    std::size_t screenshots = 0;
    for (const std::string& line : lines) {
        // With exceptions turned off, a line that is not JSON gives a discarded value, which is no
        // object, so the ASSERT shows the line itself.
        nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(answer.is_object() && answer.size() >= 1) << line;
        // The condition adds 0 or 1, so an answer that holds both keys still counts as one
        // picture.
        screenshots += answer.contains("screenshot") || answer.contains("record");
    }
    EXPECT_EQ(screenshots, pictures().size());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.size() > 1000;
    })) << "no query's whole answer";
    // In verbose mode the summary moves to standard error, which leaves standard output as pure
    // JSON, one object a line.
    EXPECT_NE(done.err.find("The gallery of the tour's 20 pictures: "), std::string::npos)
        << done.err;
}

} // namespace
