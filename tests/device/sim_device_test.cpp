// The simulated device driven directly, with the test fixture plug-in installed beside Orlet in
// SpringBoard and in a fixture app: notifications between processes, the virtual clock, the device
// folder, injection, and processes that crash or raise.

#include "platform/foundation/plist.h"
#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/root/device_root.h"
#include "sim/root/root_refusal.h"
#include "sim/script/script_commands.h"
#include "testing/device_folder.h"
#include "testing/files.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The app bundle that options() puts in the fixture plug-in's filter beside SpringBoard. Expected
// log lines spell the same identifier out in full, so a change here must be made there too.
constexpr const char* fixtureApp = "org.orlet.fixture.app";

// GoogleTest builds a new fixture object for each test, so warnings and scratch start empty every
// time. Tests make their own devices from options(), and a test may make several, one after
// another or side by side.
class DeviceTest : public ::testing::Test {
protected:
    // Gives a fresh set of options that a test may alter before it builds a device, such as by
    // naming a root or pushing further plug-ins.
    sim::DeviceOptions options() {
        sim::DeviceOptions options;
        options.extraPlugins = {
            {"OrletSimFixture", ORLET_SIM_FIXTURE, {sim::Device::springBoard, fixtureApp}}};
        // The callback holds this, so a device must not outlive the fixture; the tests keep theirs
        // in local variables. Warnings of all devices in one test gather in the same list, which
        // nothing clears.
        options.warn = [this](const std::string& message) { warnings.push_back(message); };
        return options;
    }

    // The fixture's lines, each "BUNDLE what at NS"; Orlet's own lines are left out.
    static Lines fixtureLines(const sim::Device& device) {
        Lines lines;
        // An entry counts as the fixture's when its text begins with the name of its own process
        // and a space. rfind with position 0 can match only at the start, so it is a plain prefix
        // test.
        for (const sim::LogEntry& entry : device.log())
            if (entry.text.rfind(entry.process + " ", 0) == 0) lines.push_back(entry.text);
        return lines;
    }

    // Drops the first lines, usually the load lines, so that a test compares what came after. The
    // skip is cut to the size of the list, so a list shorter than expected gives an empty result
    // and a readable mismatch instead of an iterator past the end.
    static Lines linesAfter(const Lines& lines, std::size_t skip) {
        return Lines(lines.begin() + static_cast<std::ptrdiff_t>(std::min(skip, lines.size())),
                     lines.end());
    }

    // A path not yet taken, inside the test's scratch folder.
    fs::path scratchFolder(const std::string& name) const { return scratch / name; }

    Lines warnings;
    ScratchFolder scratch{"sim-test"};
};

TEST_F(DeviceTest, APostingReachesEveryProcessTheSenderToo) {
    sim::Device device(options());
    sim::execute(device, "boot");
    sim::execute(device, std::string("launch ") + fixtureApp);
    EXPECT_EQ(fixtureLines(device), (Lines{"com.apple.springboard fixture loaded at 0",
                                           "org.orlet.fixture.app fixture loaded at 0"}));

    // The script pings both; the app answers with a pong, which reaches the app itself too.
    sim::execute(device, "post darwin org.orlet.fixture.ping");
    // Two load lines are skipped, one a process. The order matters: both processes have logged the
    // ping before either logs the pong, though the app posts the pong in answer to its own ping.
    EXPECT_EQ(
        linesAfter(fixtureLines(device), 2),
        (Lines{"com.apple.springboard got ping at 0", "org.orlet.fixture.app got ping at 0",
               "com.apple.springboard got pong at 0", "org.orlet.fixture.app got pong at 0"}));
    // The whole record is compared, so a missing or additional key fails too. The sender is
    // "script" for a posted command and the bundle for a process, and a darwin notification
    // carries null as its information.
    EXPECT_EQ(sim::query(device, "show notifications"), nlohmann::json::parse(R"({"notifications":[
        {"center":"darwin","name":"org.orlet.fixture.ping","from":"script","userInfo":null},
        {"center":"darwin","name":"org.orlet.fixture.pong","from":"org.orlet.fixture.app",
         "userInfo":null}]})"));
    EXPECT_EQ(warnings, Lines{});
}

TEST_F(DeviceTest, DistributedInformationArrivesAsTexts) {
    sim::Device device(options());
    sim::execute(device, "boot");
    // The single quotes keep two words together as one value.
    sim::execute(device, "post distributed org.orlet.fixture.info value=0.75 other='two words'");
    EXPECT_EQ(fixtureLines(device).back(), "com.apple.springboard got value 0.75 at 0");
    // The number comes back as the text "0.75"; a JSON number 0.75 would not compare equal.
    EXPECT_EQ(sim::query(device, "show notifications")["notifications"][0]["userInfo"],
              nlohmann::json::parse(R"({"value":"0.75","other":"two words"})"));
    // Without any pairs the record holds null, not an empty object, and the observer finds no
    // value. The second posting is at index 1, as the list keeps earlier ones in order.
    sim::execute(device, "post distributed org.orlet.fixture.info");
    EXPECT_EQ(fixtureLines(device).back(), "com.apple.springboard got value (none) at 0");
    EXPECT_EQ(sim::query(device, "show notifications")["notifications"][1]["userInfo"], nullptr);
}

TEST_F(DeviceTest, AZeroDelayClosureRunsAfterTheCallThatQueuedIt) {
    sim::Device device(options());
    sim::execute(device, "boot");
    sim::execute(device, "post darwin org.orlet.fixture.async");
    // Queued by the observer, run by the same command once the observer has returned.
    EXPECT_EQ(linesAfter(fixtureLines(device), 1),
              (Lines{"com.apple.springboard async block queued at 0",
                     "com.apple.springboard async block ran at 0"}));
}

TEST_F(DeviceTest, DelayedClosuresFireAtTheirVirtualTime) {
    struct Case {
        std::vector<const char*> waits;
        Lines after; // the lines after the load line
        std::int64_t now;
    };
    // The fixture's block falls due 2.5 s after the posting at time 0. Waits add up, so 2 and then
    // 0.5 reach it exactly. After a wait of 10 the clock reads 10 s, yet the block logs
    // 2500000000: it ran at its own due time, not at the end of the wait. The last case stops one
    // nanosecond short, which also shows that nine decimals survive the parsing.
    const Case cases[] = {
        {{"wait 2"}, {}, 2000000000},
        {{"wait 2", "wait 0.5"},
         {"com.apple.springboard later block ran at 2500000000"},
         2500000000},
        {{"wait 10"}, {"com.apple.springboard later block ran at 2500000000"}, 10000000000},
        {{"wait 2.499999999"}, {}, 2499999999},
    };
    for (const Case& c : cases) {
        // A device for each case, so the clock starts from 0 and one block is pending.
        sim::Device device(options());
        sim::execute(device, "boot");
        sim::execute(device, "post darwin org.orlet.fixture.later");
        for (const char* wait : c.waits)
            sim::execute(device, wait);
        // The last wait names the failing case in the output.
        EXPECT_EQ(linesAfter(fixtureLines(device), 1), c.after) << c.waits.back();
        EXPECT_EQ(device.now(), c.now);
    }
}

TEST_F(DeviceTest, ProcessesShowTheirPluginsAndRunTimeClasses) {
    sim::Device device(options());
    sim::execute(device, "boot");
    sim::execute(device, std::string("launch ") + fixtureApp);
    // This bundle is not in the fixture's filter, so it shows which of the package's own plug-ins
    // goes into a process other than SpringBoard.
    sim::execute(device, "launch com.apple.mobilesms.notification");
    nlohmann::json processes = sim::query(device, "show processes")["processes"];
    // An assertion that ends the test, as the lines below index into the list, which is in the
    // order the processes were started.
    ASSERT_EQ(processes.size(), 3u);
    EXPECT_EQ(processes[0]["bundle"], sim::Device::springBoard);
    EXPECT_EQ(processes[0]["plugins"], nlohmann::json::parse(R"(["Orlet","OrletSimFixture"])"));
    EXPECT_EQ(processes[1]["plugins"], nlohmann::json::parse(R"(["OrletSimFixture"])"));
    EXPECT_EQ(processes[1]["classes"], nlohmann::json::parse(R"(["OrletSimFixtureObject"])"));
    EXPECT_EQ(processes[2]["plugins"], nlohmann::json::parse(R"(["OrletBannerUI"])"));
    EXPECT_NE(processes[0]["pid"], processes[1]["pid"]);
    // Launching a bundle that already runs is an error of the script, not a second process.
    EXPECT_THROW(sim::execute(device, std::string("launch ") + fixtureApp), sim::ScriptError);
}

TEST_F(DeviceTest, AProcessThatDiesIsReportedAndTheOthersGoOn) {
    sim::Device device(options());
    sim::execute(device, "boot");
    sim::execute(device, std::string("launch ") + fixtureApp);
    try {
        // Both processes are running when this is posted, but the expectations below have
        // SpringBoard die and the app live on.
        sim::execute(device, "post darwin org.orlet.fixture.crash");
        ADD_FAILURE() << "the crash went unnoticed";
    } catch (const sim::DeviceFailure& failure) {
        // The pid differs from run to run, so the text is matched just up to it.
        EXPECT_NE(std::string(failure.what()).find("com.apple.springboard (pid "),
                  std::string::npos)
            << failure.what();
        // Signal 6 is SIGABRT on Linux.
        EXPECT_NE(std::string(failure.what()).find("signal 6"), std::string::npos)
            << failure.what();
    }
    nlohmann::json processes = sim::query(device, "show processes")["processes"];
    // The dead process has left the list, so the app has moved up to index 0.
    ASSERT_EQ(processes.size(), 1u);
    EXPECT_EQ(processes[0]["bundle"], fixtureApp);
    EXPECT_THROW(sim::query(device, "show hooks"), sim::ScriptError); // SpringBoard is gone
    // The log keeps the lines of the dead process, so the count is taken here and the new lines
    // are those beyond it.
    std::size_t before = fixtureLines(device).size();
    sim::execute(device, "post darwin org.orlet.fixture.ping");
    EXPECT_EQ(
        linesAfter(fixtureLines(device), before),
        (Lines{"org.orlet.fixture.app got ping at 0", "org.orlet.fixture.app got pong at 0"}));
}

// Counts the open sockets of a process, given as "self" or a decimal pid, through Linux's /proc.
// Each entry in the fd folder is a link, and that of a socket reads "socket:[inode]".
std::size_t socketsOf(const std::string& process) {
    std::size_t sockets = 0;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + process + "/fd")) {
        // A descriptor may close between the listing and this read. With an error code the call
        // then gives an empty path, which is not counted, instead of throwing.
        std::error_code error;
        if (fs::read_symlink(fd.path(), error).string().rfind("socket:", 0) == 0) ++sockets;
    }
    return sockets;
}

TEST_F(DeviceTest, EveryProcessIsReapedAndNoFdIsLeftOpen) {
    // Taken as a baseline, because the test program may have sockets and files open before any
    // device exists.
    std::size_t before = socketsOf("self");
    // The iterator opens a descriptor of its own, which shows up in the listing. The same
    // expression is used afterwards, so it is counted both times and cancels out.
    std::size_t fdsBefore = std::distance(fs::directory_iterator("/proc/self/fd"), {});
    {
        // The inner scope ends the device before the counts are taken again, so its destructor is
        // under test as well.
        sim::Device device(options());
        sim::execute(device, "boot");
        sim::execute(device, std::string("launch ") + fixtureApp);
        for (const sim::ProcessInfo& process : device.processes())
            EXPECT_EQ(socketsOf(std::to_string(process.pid)), 1u) << "only its own socket";
        // The crash leaves the device with one dead and one living process, and both must be
        // reaped when it goes.
        EXPECT_THROW(sim::execute(device, "post darwin org.orlet.fixture.crash"),
                     sim::DeviceFailure);
    }
    EXPECT_EQ(socketsOf("self"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator("/proc/self/fd"), {}), fdsBefore);
    // Cleared first, so that the ECHILD below can come from nothing but waitpid.
    errno = 0;
    // With WNOHANG, waitpid gives 0 for a child still running and a pid for one that has ended but
    // was not reaped. It fails with ECHILD when there is no child at all, so this catches both
    // kinds of leftover.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left unreaped";
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(DeviceTest, ProgramsAProcessStartsDoNotHoldItsSocket) {
    sim::Device device(options());
    sim::execute(device, "boot");
    sim::execute(device, "post darwin org.orlet.fixture.spawn");
    std::string line = fixtureLines(device).back();
    std::size_t start = line.find("spawned ");
    ASSERT_NE(start, std::string::npos) << line;
    // "spawned " has 8 characters, so the number starts right after it. stoi stops at the first
    // character that is no digit, which drops the time at the end of the line.
    std::string helper = std::to_string(std::stoi(line.substr(start + 8)));
    // A helper that inherited the socket would hold its end open after the process itself had
    // gone.
    EXPECT_EQ(socketsOf(helper), 0u);
    // The test ends the helper itself and does not count on the device to do it.
    kill(std::stoi(helper), SIGKILL);
}

TEST_F(DeviceTest, FaultsOfThePluginsStopTheDeviceClearly) {
    struct Case {
        const char* posting;
        const char* message;
    };
    // The first fault is an exception nobody catches, and its message names the process, the
    // exception and the reason. The second is an exchange of postings without end: virtual time
    // stays at 0 throughout, so waiting would never finish it and the device has to give up.
    const Case cases[] = {
        {"org.orlet.fixture.raise", "com.apple.springboard: uncaught exception "
                                    "NSInternalInconsistencyException: the fixture "
                                    "was told to raise"},
        {"org.orlet.fixture.storm", "the processes never stop posting to each other at 0"},
    };
    for (const Case& c : cases) {
        // Each fault gets a new device, since a failure in one must not affect the next.
        sim::Device device(options());
        sim::execute(device, "boot");
        try {
            sim::execute(device, std::string("post darwin ") + c.posting);
            ADD_FAILURE() << c.posting << " went unnoticed";
        } catch (const sim::DeviceFailure& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos)
                << failure.what();
        }
    }
}

TEST_F(DeviceTest, ATemporaryFolderGoesAndANamedOneStays) {
    fs::path temporary;
    {
        // With no root named, the device lays itself in a temporary folder. Its path is copied
        // out, because the device is gone by the time it is checked.
        sim::Device device(options());
        temporary = device.root().path();
        sim::execute(device, "boot");
        EXPECT_TRUE(fs::exists(temporary / ".device/profile.json"));
    }
    EXPECT_FALSE(fs::exists(temporary));

    fs::path named = scratchFolder("kept");
    for (int run = 0; run < 2; ++run) { // the second run lays a fresh device over the first
        sim::DeviceOptions kept = options();
        // Naming a root is what makes the folder outlast the device.
        kept.root = named.string();
        sim::Device device(kept);
        // In the second run the first run's preferences lie here until the constructor clears
        // them, so the check comes before the prefs command writes the file anew.
        EXPECT_FALSE(
            fs::exists(named / "var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist"));
        sim::execute(device, "prefs enabled=false");
        sim::execute(device, "boot");
    }
    for (const char* file :
         {".device/profile.json", "Library/MobileSubstrate/DynamicLibraries/Orlet.plist",
          "Library/MobileSubstrate/DynamicLibraries/Orlet.dylib",
          "var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist"})
        EXPECT_TRUE(fs::exists(named / file)) << file;
}

TEST_F(DeviceTest, ANamedFolderHoldingOtherFilesIsRefused) {
    fs::path folder = scratchFolder("busy");
    fs::create_directories(folder);
    // A file no device put there is what makes the folder foreign; the refusal must come before
    // anything is deleted.
    std::ofstream(folder / "precious.txt") << "keep me";
    sim::DeviceOptions busy = options();
    busy.root = folder.string();
    // The braces matter: sim::Device(busy) standing as a statement would declare a new variable
    // called busy instead of building a device from these options.
    EXPECT_THROW(sim::Device{busy}, sim::RootRefusal);
    EXPECT_TRUE(fs::exists(folder / "precious.txt"));
}

TEST_F(DeviceTest, OnlyPluginsWhoseFilterListsTheBundleAreLoaded) {
    fs::path folder = scratchFolder("plugins");
    fs::create_directories(folder);
    // These 20 bytes are fewer than an ELF header takes, hence the loader's "file too short" in
    // the warning below.
    std::ofstream(folder / "NotALibrary.dylib") << "not a shared library";
    sim::DeviceOptions withBroken = options();
    withBroken.extraPlugins.push_back(
        {"Broken", (folder / "NotALibrary.dylib").string(), {sim::Device::springBoard}});
    // A library that does load, with a filter naming a bundle that is not started here. It must
    // give neither a warning nor a skipped entry, which the two counts of 2 below confirm.
    withBroken.extraPlugins.push_back({"Elsewhere", ORLET_SIM_FIXTURE, {"com.example.other"}});
    sim::Device device(withBroken);
    // Removed before boot, so SpringBoard starts with Orlet.dylib present but without its filter
    // list.
    sim::execute(device, "remove /Library/MobileSubstrate/DynamicLibraries/Orlet.plist");
    sim::execute(device, "boot");
    nlohmann::json processes = sim::query(device, "show processes")["processes"];
    EXPECT_EQ(processes[0]["plugins"], nlohmann::json::parse(R"(["OrletSimFixture"])"));
    ASSERT_EQ(warnings.size(), 2u) << "one line a plug-in that does not load";
    EXPECT_EQ(warnings[0],
              "com.apple.springboard: Broken.dylib loads nowhere: its library does not load: "
              "/Library/MobileSubstrate/DynamicLibraries/Broken.dylib: file too short");
    EXPECT_EQ(warnings[1], "com.apple.springboard: Orlet.dylib loads nowhere: it has no filter "
                           "list (Orlet.plist)");
    // The warn callback and findings() carry the same lines in the same order.
    EXPECT_EQ(device.findings(), warnings);
    EXPECT_EQ(processes[0]["skipped"].size(), 2u);
}

TEST_F(DeviceTest, APluginMissingASymbolIsSkippedNamingItOnTheDevice) {
    sim::DeviceOptions withMissing = options();
    withMissing.extraPlugins.push_back(
        {"Missing", ORLET_MISSING_SYMBOL, {sim::Device::springBoard}});
    sim::Device device(withMissing);
    sim::execute(device, "boot");
    nlohmann::json springBoard = sim::query(device, "show processes")["processes"][0];
    EXPECT_EQ(springBoard["plugins"], nlohmann::json::parse(R"(["Orlet","OrletSimFixture"])"));
    ASSERT_EQ(springBoard["skipped"].size(), 1u);
    // The path is the one on the device, not that of the host folder beneath it, and the symbol is
    // given in its C++ form, where the dynamic loader itself reports the mangled name.
    EXPECT_EQ(springBoard["skipped"][0]["reason"],
              "its library does not load: /Library/MobileSubstrate/DynamicLibraries/"
              "Missing.dylib: undefined symbol: fixture::notInAnyLibrary(int)");
    EXPECT_EQ(warnings, device.findings());
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(DeviceTest, RemoveStaysInsideTheDevice) {
    sim::Device device(options());
    // Four ways to be refused: climbing out with "..", a path that does not start at the root, a
    // file that is not there, and the root itself.
    for (const char* line :
         {"remove /Library/../../etc", "remove Library", "remove /no/such/file", "remove /"})
        EXPECT_THROW(sim::execute(device, line), sim::ScriptError) << line;
    sim::execute(device, "remove /Library/MobileSubstrate/DynamicLibraries/OrletBannerUI.dylib");
    EXPECT_FALSE(fs::exists(device.root().path() /
                            "Library/MobileSubstrate/DynamicLibraries/OrletBannerUI.dylib"));
}

// The package's files are installed as links of the build's unpacked copy, yet each device's
// entries are its own: removing one leaves every other device's, and a file the device writes
// in the place of a linked one never changes what the link led to. A kept device has copies of
// its own, which the next build leaves as they are.
TEST_F(DeviceTest, InstalledImagesShareTheBuildsBytesButNotTheEntries) {
    const std::string image = "/Library/Application Support/Orlet/battery@2x.png";
    sim::Device first(options());
    sim::Device second(options());
    fs::path installed = second.root().hostPath(image);
    ASSERT_TRUE(fs::exists(installed));
    std::uintmax_t size = fs::file_size(installed);
    // The build's unpacked copy and the two devices make three links. Other devices alive at the
    // same moment can add more, so the count is a lower bound.
    EXPECT_GE(fs::hard_link_count(installed), 3u);
    {
        sim::DeviceOptions keptOptions = options();
        keptOptions.root = scratchFolder("kept-images").string();
        sim::Device kept(keptOptions);
        // A count of 1 means the kept device has a file of its own and shares it with nothing.
        EXPECT_EQ(fs::hard_link_count(kept.root().hostPath(image)), 1u);
        EXPECT_EQ(fs::file_size(kept.root().hostPath(image)), size);
    }

    // The path has a space in it, so the command needs the quotes.
    sim::execute(first, "remove '" + image + "'");
    EXPECT_FALSE(fs::exists(first.root().hostPath(image)));
    EXPECT_EQ(fs::file_size(installed), size);

    // If the new file shared its bytes with the link in the second device, that one would shrink
    // to 3 bytes as well.
    first.root().writeFile(image, {'n', 'e', 'w'});
    EXPECT_EQ(fs::file_size(first.root().hostPath(image)), 3u);
    EXPECT_EQ(fs::file_size(installed), size);
}

// Adds ways to look at the preferences file as it lies on the host, apart from what the device
// reports about it.
class PreferencesFileTest : public DeviceTest {
protected:
    // Gives a none value when no property list could be read, so a test can check for a missing
    // file without handling an optional.
    static foundation::Value readFile(const sim::Device& device) {
        std::optional<foundation::Value> root = foundation::readPropertyList(
            device.root().hostPath(sim::Preferences::devicePath).string());
        return root ? *root : foundation::Value();
    }
    // Six characters tell the formats apart: "bplist" opens a binary property list and "<?xml " an
    // XML one. If the file is shorter or missing, the rest stays as NUL bytes and matches neither.
    static std::string firstBytes(const sim::Device& device) {
        std::ifstream file(device.root().hostPath(sim::Preferences::devicePath), std::ios::binary);
        std::string start(6, '\0');
        file.read(start.data(), 6);
        return start;
    }
};

TEST_F(PreferencesFileTest, WrittenOnlyWhenAskedAndRewrittenOnEveryChange) {
    sim::Device device(options());
    sim::execute(device, "prefs-format binary");
    sim::execute(device, "boot");
    // Neither choosing a format nor booting creates the file; the first prefs command does.
    EXPECT_TRUE(readFile(device).isNone());

    sim::execute(device, "prefs enabled=false bannerMode=2 name='my device' "
                         "EnabledIdentifiers=[wifi,bluetooth]");
    foundation::Dictionary expected{
        {"enabled", false},
        {"bannerMode", 2},
        {"name", "my device"},
        {"EnabledIdentifiers", foundation::Array{"wifi", "bluetooth"}},
    };
    EXPECT_EQ(readFile(device), foundation::Value(expected));
    EXPECT_EQ(firstBytes(device), "bplist");

    sim::execute(device, "prefs-delete bannerMode name");
    // No preference changes after this, so the XML found below shows that a change of format
    // rewrites the file by itself.
    sim::execute(device, "prefs-format xml");
    expected.erase("bannerMode");
    expected.erase("name");
    EXPECT_EQ(readFile(device), foundation::Value(expected));
    EXPECT_EQ(firstBytes(device), "<?xml ");
}

TEST_F(PreferencesFileTest, TimesOfDayAreDatesOnTheDevicesDayInItsZone) {
    // 2017-01-09 00:00 UTC is 505612800 s after the reference date.
    constexpr double midnightUtc = 505612800;
    struct Case {
        const char* zone;
        double fromDate;
    };
    // 22:30 in Paris is 21:30 UTC. New York is five hours behind UTC in January, so its 22:30 is
    // 03:30 UTC on the next day, written as 27 hours and 30 minutes after the same midnight.
    const Case cases[] = {
        {"UTC", midnightUtc + 22 * 3600 + 30 * 60},
        {"Europe/Paris", midnightUtc + 21 * 3600 + 30 * 60}, // UTC+1 in January
        {"America/New_York", midnightUtc + 27 * 3600 + 30 * 60},
    };
    for (const Case& c : cases) {
        sim::Device device(options());
        sim::execute(device, "prefs fromDate=22:30");
        sim::execute(device, std::string("device tz=") + c.zone); // a later zone still counts
        foundation::Value date = readFile(device).objectForKey("fromDate");
        // Ends the test if the value is no date, as the next line dereferences it.
        ASSERT_TRUE(date.date()) << c.zone;
        // Whole seconds of this size are exact in a double, so plain equality is enough.
        EXPECT_EQ(date.date()->sinceReferenceDate, c.fromDate) << c.zone;
    }
}

TEST_F(PreferencesFileTest, RawBytesAreWrittenAsTheyAreAndChangedAsTheirDictionary) {
    fs::path folder = scratchFolder("raw");
    fs::create_directories(folder);
    std::ofstream(folder / "garbage.plist") << "not a property list";
    std::vector<std::uint8_t> dictionary = foundation::serializePropertyList(
        foundation::Value(foundation::Dictionary{{"darkMode", 1}}),
        foundation::PlistFormat::Binary);
    writeBytes(folder / "dark.plist", dictionary);

    sim::DeviceOptions fromFolder = options();
    // The file names given to prefs-raw are looked up in this folder.
    fromFolder.scriptFolder = folder.string();
    sim::Device device(fromFolder);
    sim::execute(device, "prefs-raw garbage.plist");
    EXPECT_EQ(fileText(device.root().hostPath(sim::Preferences::devicePath)),
              "not a property list");

    sim::execute(device, "prefs-raw dark.plist");
    // The change starts from the dictionary in the raw file, so darkMode must still be there
    // beside the new key.
    sim::execute(device, "prefs enabled=true");
    EXPECT_EQ(readFile(device),
              foundation::Value(foundation::Dictionary{{"darkMode", 1}, {"enabled", true}}));
    EXPECT_THROW(sim::execute(device, "prefs-raw missing.plist"), sim::ScriptError);
}

TEST_F(PreferencesFileTest, SomethingElseAtTheFilesNameIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> replace;
        const char* said;
    };
    // Each case puts something else where the file was. The link leads to a file that does not
    // exist, so a check that follows links would take the place for empty. The damaged file is
    // just the first four bytes of a binary list.
    const Case cases[] = {
        {"a link", [](const fs::path& file) { fs::create_symlink("elsewhere.plist", file); },
         "it is a link"},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); },
         "it is not a regular file"},
        {"a damaged file",
         [](const fs::path& file) {
             writeBytes(file, {'b', 'p', 'l', 'i'});
         },
         "holds no dictionary of preferences"},
    };
    for (const Case& c : cases)
        for (const char* line : {"prefs darkMode=1", "prefs-delete enabled"}) {
            sim::Device device(options());
            // Writes a proper file first, so that its folder exists and there is something to
            // replace.
            sim::execute(device, "prefs enabled=false");
            fs::path file = device.root().hostPath(sim::Preferences::devicePath);
            fs::remove(file);
            c.replace(file);
            try {
                sim::execute(device, line);
                ADD_FAILURE() << line << " over " << c.name << " was taken";
            } catch (const sim::ScriptError& refusal) {
                // The message names the file by its path on the device.
                EXPECT_THAT(refusal.what(), ::testing::HasSubstr(sim::Preferences::devicePath));
                EXPECT_THAT(refusal.what(), ::testing::HasSubstr(c.said)) << c.name;
            }
            // symlink_status looks at the link itself; status would follow it and report that
            // nothing is there.
            fs::file_status left = fs::symlink_status(file);
            // One side must be a std::string, as comparing two C strings would compare pointers.
            // For the damaged file both this and the next check expect false.
            EXPECT_EQ(fs::is_symlink(left), c.name == std::string("a link")) << c.name;
            EXPECT_EQ(fs::is_directory(left), c.name == std::string("a folder")) << c.name;
        }
}

TEST_F(DeviceTest, BootWritesTheProfileTheProcessesRead) {
    sim::Device device(options());
    // The system version and machine expected below come from the named profile, while the screen,
    // zone, class lists and seed come from this line.
    sim::execute(device, "device profile=iphone7 screen=400x800 tz=Europe/Paris "
                         "lacks=SBBannerController,_CDBatterySaver adds=SBAwayController seed=42");
    sim::execute(device, "boot");
    std::ifstream file(device.root().path() / ".device/profile.json");
    EXPECT_EQ(nlohmann::json::parse(file), nlohmann::json::parse(R"({
        "systemVersion":"10.3.1","machine":"iPhone9,1","screen":[400.0,800.0],"idiom":"phone",
        "timeZone":"Europe/Paris","lacking":["SBBannerController","_CDBatterySaver"],
        "adding":["SBAwayController"],"seed":42})"));
}

TEST_F(DeviceTest, AKnownModelBringsItsSystemAndScreenUnlessTheyAreGiven) {
    struct Case {
        std::vector<const char*> lines;
        const char* version;
        double width;
        const char* zone;
    };
    // In the third case the given system and screen win over the model's. In the fourth the named
    // profile's 9.3.5 stays, though the model alone would bring 10.3.1. The last model is unknown
    // and brings nothing, which leaves 9.3.5 and a width of 320.
    const Case cases[] = {
        {{"device model=iPhone9,1"}, "10.3.1", 375, "UTC"},
        {{"device tz=Europe/Paris", "device model=iPhone7,1"}, "9.3.5", 414, "Europe/Paris"},
        {{"device model=iPhone9,1 ios=9.0 screen=320x568"}, "9.0", 320, "UTC"},
        {{"device profile=iphone6 model=iPhone9,1"}, "9.3.5", 375, "UTC"},
        {{"device model=iPhone42,1"}, "9.3.5", 320, "UTC"},
    };
    for (const Case& c : cases) {
        sim::Device device(options());
        for (const char* line : c.lines)
            sim::execute(device, line);
        SCOPED_TRACE(c.lines.back());
        EXPECT_EQ(device.profile().systemVersion, c.version);
        EXPECT_EQ(device.profile().screenWidth, c.width);
        EXPECT_EQ(device.profile().timeZone, c.zone) << "what was set before stays";
    }
}

// A device folder is locked while its device lives: a second device on a named folder is refused
// at once and leaves the first's files alone; once the first is gone the folder serves again.
TEST_F(DeviceTest, ANamedFolderServesOneDeviceAtATime) {
    fs::path named = scratchFolder("shared");
    {
        // The folder is opened directly, with no device or processes on top, since the lock
        // belongs to the root.
        sim::DeviceRoot first(named.string());
        first.writeFile("/kept.txt", {'1'});
        try {
            sim::DeviceRoot second(named.string());
            ADD_FAILURE() << "a second device took the folder";
        } catch (const sim::RootRefusal& error) {
            EXPECT_NE(std::string(error.what()).find("another run that is still going"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(fs::exists(named / "kept.txt"));
    }
    // Opening the folder again lays it out afresh, so the earlier run's file is gone.
    sim::DeviceRoot again(named.string());
    EXPECT_FALSE(fs::exists(named / "kept.txt"));
}

// Every file of a device is reached beneath its folder: a link on the way is followed while it
// stays inside and out of /.device, a link at a file's name is never read or written through, a
// removal follows no link at all, and a file is measured before it is read.
TEST_F(DeviceTest, ADeviceFolderIsReachedOnlyBeneathItsRoot) {
    fs::path away = scratchFolder("away");
    fs::create_directories(away);
    std::ofstream(away / "file") << "outside";
    sim::DeviceRoot root;
    const fs::path& at = root.path();
    fs::create_directories(at / "real");
    fs::create_symlink("real", at / "inside");
    fs::create_symlink(".device", at / "state");
    fs::create_symlink(away, at / "out");
    // Resolved from /real, the first step up reaches the device's root and the other two leave it.
    fs::create_symlink("../../..", at / "real/climb");
    // Leads to a name at the root where nothing exists. Writing to it must replace the link and
    // not create that file.
    fs::create_symlink("../file", at / "real/named");
    fs::create_directories(at / "folder");
    fs::create_symlink(away, at / "folder/out");
    std::ofstream(at / "real/file") << "inside";
    // Grows the file to 8 GiB, as a rule without filling the disk, since the added part is a hole.
    // A read that did not check the size first would try to take it all into memory.
    fs::resize_file(at / "real/file", std::uintmax_t{8} << 30);

    // The link stays inside the device, so it is followed and the file appears in the real folder.
    root.writeFile("/inside/written", {'w'});
    EXPECT_TRUE(fs::is_regular_file(at / "real/written"));
    root.writeFile("/real/named", {'n'});
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at / "real/named"))) << "the link replaced";
    // Each entry pairs an operation with part of the refusal it must give. Messages name the step
    // that goes wrong, such as /real/climb for /real/climb/x. The read limit of 1 << 20 is the
    // 1048576 in its message.
    const struct {
        std::function<void()> operation;
        std::string says;
    } refused[] = {
        {[&] { root.writeFile("/state/clock.json", {'x'}); },
         "/state leads through a link into /.device, the device's own state folder"},
        {[&] { root.writeFile("/out/file", {'x'}); }, "/out leads out of the device"},
        {[&] { root.writeFile("/real/climb/x", {'x'}); }, "/real/climb leads out of the device"},
        {[&] { root.readFile("/state/locked", 1); }, "leads through a link into /.device"},
        {[&] { root.readFile("/out/file", 100); }, "leads out of the device"},
        {[&] { root.readFile("/inside", 100); }, "cannot read /inside: it is a link"},
        {[&] { root.readFile("/real/file", 1 << 20); },
         "cannot read /real/file: it holds more than 1048576 bytes"},
        {[&] { root.list("/state", sim::DeviceRoot::Way::Links); },
         "/state leads through a link into /.device"},
        {[&] { root.remove("/inside/file"); },
         "/inside/file lies beyond a link, and nothing is removed through one"},
        {[&] { root.remove("/.device/locked"); }, "the device's own state"},
    };
    for (const auto& [operation, says] : refused) {
        SCOPED_TRACE(says);
        try {
            operation();
            ADD_FAILURE() << "it was done";
        } catch (const sim::RootRefusal& error) {
            EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << error.what();
        }
    }
    root.remove("/out");
    // This folder holds a link to the outside folder; the removal has to delete that link without
    // going into it.
    root.remove("/folder");
    root.remove("/inside");
    EXPECT_TRUE(fs::exists(at / "real/file")) << "a link is removed, not what it leads to";
    EXPECT_TRUE(fs::exists(at / ".device/locked"));
    // The outside folder still has its one file, with the text it was given at the start.
    EXPECT_EQ(std::distance(fs::directory_iterator(away), {}), 1);
    std::ifstream file(away / "file");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "outside");
}

// A temporary device folder left by a killed run goes with the next run; one still held by a run,
// and one no lock guards (another program's), stay.
TEST_F(DeviceTest, AbandonedTemporaryFoldersAreRemoved) {
    fs::path base = scratchFolder("tmp");
    fs::create_directories(base);
    const char* saved = std::getenv("TMPDIR");
    // Copied, because the text getenv points to may change once setenv is called. Afterwards saved
    // serves just to tell whether the variable was set.
    std::string previous = saved ? saved : "";
    // Set before any root is made, so that temporary folders are both created and searched for
    // here.
    setenv("TMPDIR", base.c_str(), 1);
    fs::path abandoned = base / "orlet-device-killed", unguarded = base / "orlet-device-other";
    fs::create_directories(abandoned / ".device");
    // The lock file exists but no process holds it, which marks the folder as left behind. The
    // other folder has no such file and must be kept, whatever its name.
    std::ofstream(abandoned / ".device/locked").close();
    fs::create_directories(unguarded / ".device");
    {
        sim::DeviceRoot running;
        // Made while the first root still holds its lock, so its search must pass over that
        // folder.
        sim::DeviceRoot next;
        EXPECT_FALSE(fs::exists(abandoned));
        EXPECT_TRUE(fs::exists(unguarded));
        EXPECT_TRUE(fs::exists(running.path() / ".device/locked"));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(base), {}), 1) << "only the unguarded folder";
    // The environment is shared by all tests in the program. A variable that was not set has to be
    // removed, as an empty one is not the same.
    if (saved)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
