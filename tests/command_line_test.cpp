// The command lines a newcomer meets first: every script in scripts/ answers --help and -h without
// running anything and names an option it does not know; orlet-sim names the subcommand or option
// it did not understand, with the one probably meant; the tour prints short lines, its queries'
// JSON only when asked.

#include "testing/device_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out, err;
};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Characters, not bytes: the tour's lines hold × and ….
std::size_t characters(const std::string& line) {
    std::size_t count = 0;
    for (unsigned char c : line)
        count += (c & 0xC0) != 0x80;
    return count;
}

// Runs a shell command line in `folder`, its output kept in files there and removed afterwards.
Ran run(const ScratchFolder& folder, const std::string& command) {
    std::string line =
        "cd '" + folder.string() + "' && " + command + " >run.out 2>run.err </dev/null";
    int status = std::system(line.c_str());
    Ran result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = contents(folder / "run.out");
    result.err = contents(folder / "run.err");
    fs::remove(folder / "run.out");
    fs::remove(folder / "run.err");
    return result;
}

std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(ORLET_SOURCE_DIR "/scripts"))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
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
        EXPECT_FALSE(fs::exists(folder / "calls")) << what << " ran " << contents(folder / "calls");
        EXPECT_FALSE(fs::exists(folder / "build")) << what << " made the build folder";
        EXPECT_TRUE(fs::is_empty(folder / "tmp")) << what << " left a temporary file";
        fs::remove(folder / "calls");
    }

    ScratchFolder folder{"scripts"};
};

TEST_F(ScriptFolder, EveryScriptAnswersHelpAndRunsNothing) {
    std::vector<std::string> names = scriptNames();
    for (const char* expected : {"build", "setup", "test", "tour", "package"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const std::string& name : names)
        for (const char* flag : {"--help", "-h"}) {
            std::string what = "scripts/" + name + " " + flag;
            Ran help = script(name, flag);
            EXPECT_EQ(help.status, 0) << what << ": " << help.err;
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
        ScratchFolder folder{"cli"};
        Ran refused = run(folder, "'" ORLET_SIM "' " + row.arguments);
        EXPECT_EQ(refused.status, 2) << row.arguments;
        EXPECT_EQ(refused.err, "orlet-sim: " + row.message + more) << row.arguments;
        EXPECT_EQ(refused.out, "") << row.arguments;
        EXPECT_TRUE(fs::is_empty(folder.path())) << row.arguments << " wrote a file";
    }
}

// The tour on this build, into a folder of its own.
class Tour : public ::testing::Test {
protected:
    Ran tour(const std::string& options) {
        fs::create_directories(folder / "tmp");
        return run(folder, "BUILD_DIR='" ORLET_BUILD_DIR "' TMPDIR='" + (folder / "tmp").string() +
                               "' '" ORLET_SOURCE_DIR "/scripts/tour' --no-build " + options +
                               " pictures");
    }

    // The file of each picture the tour's scripts take, in the order of tour/order.txt.
    std::vector<std::string> pictures() {
        std::string command = "'" ORLET_SIM "' gallery --list";
        for (const std::string& name : linesOf(contents(ORLET_SOURCE_DIR "/tour/order.txt")))
            if (!name.empty() && name.front() != '#')
                command += " '" ORLET_SOURCE_DIR "/tour/" + name + "'";
        Ran list = run(folder, command);
        EXPECT_EQ(list.status, 0) << list.err;
        std::vector<std::string> files;
        for (const std::string& line : linesOf(list.out))
            files.push_back(line.substr(0, line.find('\t')));
        return files;
    }

    void TearDown() override {
        EXPECT_TRUE(fs::is_empty(folder / "tmp")) << "the tour left a temporary file";
    }

    ScratchFolder folder{"tour"};
};

TEST_F(Tour, PrintsAShortLineAStep) {
    Ran done = tour("");
    ASSERT_EQ(done.status, 0) << done.err;
    std::vector<std::string> lines = linesOf(done.out), files = pictures();
    ASSERT_EQ(files.size(), 16u);
    for (const std::string& line : lines) {
        EXPECT_LE(characters(line), 120u) << line;
        EXPECT_NE(line.rfind('{', 0), 0u) << "a query's JSON: " << line;
    }
    for (const std::string& file : files) {
        EXPECT_TRUE(fs::is_regular_file(folder / "pictures" / file)) << file;
        auto shown = [&](const std::string& line) { return line.rfind("  " + file + " ", 0) == 0; };
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), shown), 1) << file << " in\n"
                                                                       << done.out;
    }
    ASSERT_GE(lines.size(), 2u);
    fs::path gallery = fs::canonical(folder / "pictures") / "index.html";
    EXPECT_TRUE(fs::is_regular_file(gallery));
    EXPECT_EQ(lines[lines.size() - 2],
              "The gallery of the tour's 16 pictures: " + gallery.string());
    EXPECT_NE(lines.back().rfind("The tour took ", 0), std::string::npos) << lines.back();
}

TEST_F(Tour, VerbosePrintsEveryQuerysJson) {
    Ran done = tour("--verbose");
    ASSERT_EQ(done.status, 0) << done.err;
    std::vector<std::string> lines = linesOf(done.out);
    std::size_t screenshots = 0;
    for (const std::string& line : lines) {
        nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(answer.is_object() && answer.size() >= 1) << line;
        screenshots += answer.contains("screenshot");
    }
    EXPECT_EQ(screenshots, pictures().size());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.size() > 1000;
    })) << "no query's whole answer";
    EXPECT_NE(done.err.find("The gallery of the tour's 16 pictures: "), std::string::npos)
        << done.err;
}

} // namespace
