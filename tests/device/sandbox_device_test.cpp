// A package's code runs inside its device and nowhere else: a plug-in and a pane's library that
// try, as they load, to write a file outside the device, read a file of this machine and connect
// to the loopback are refused each time, the device goes on, and nothing outside changes. Run
// unconfined (--no-sandbox) the same code reaches all three, which shows the test can see it.

#include "platform/foundation/plist.h"
#include "sim/device/device.h"
#include "sim/script/script_commands.h"
#include "testing/device_folder.h"
#include "testing/outside_files.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using foundation::Dictionary;
using foundation::Value;

// Each plist the tests make goes through here as XML bytes, ready for writeBytes.
std::vector<std::uint8_t> packagePlist(const Value& value) {
    return foundation::serializePropertyList(value, foundation::PlistFormat::Xml);
}

// A TCP listener on a free loopback port, and whether anyone connected to it.
class Listener {
public:
    // Non-blocking, so that accept in reached() returns at once when nobody has connected instead
    // of hanging the test; close-on-exec keeps the socket out of programs the test starts, such as
    // dpkg-deb.
    Listener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The port is still zero from the initialiser, which asks the kernel for any free one;
        // getsockname below reads back which it chose.
        bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
        // From here the kernel completes connections by itself and queues them, so a client gets
        // through although nothing accepts until reached() is called after the run.
        listen(fd_, 4);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    int port() const { return port_; }
    // Takes one waiting connection off the queue, so a call uses up what it reports: a second call
    // tells of the next connection, not the same one.
    bool reached() const {
        int client = accept(fd_, nullptr, nullptr);
        if (client >= 0) close(client);
        return client >= 0;
    }

private:
    int fd_;
    int port_ = 0;
};

// A package holding Escape.dylib as a plug-in of SpringBoard and as the library of a pane.
fs::path escapePackage(const fs::path& folder) {
    // The stage mirrors the device's root, with DEBIAN beside it for the control file; dpkg-deb
    // packs the whole tree.
    fs::path stage = folder / "stage";
    fs::path plugins = stage / "Library/MobileSubstrate/DynamicLibraries";
    fs::path bundle = stage / "Library/PreferenceBundles/Escape.bundle";
    fs::path entries = stage / "Library/PreferenceLoader/Preferences";
    for (const fs::path& made : {plugins, bundle, entries, stage / "DEBIAN"})
        fs::create_directories(made);
    std::string control = "Package: com.example.escape\nVersion: 1.0\nArchitecture: all\n"
                          "Maintainer: Someone <someone@example.com>\nDescription: escapes\n";
    writeBytes(stage / "DEBIAN/control", {control.begin(), control.end()});
    fs::copy_file(ORLET_ESCAPE, plugins / "Escape.dylib");
    // The filter names SpringBoard's bundle, which makes that the process the plug-in is loaded
    // into.
    writeBytes(plugins / "Escape.plist",
               packagePlist(Value(Dictionary{
                   {"Filter",
                    Value(Dictionary{{"Bundles", foundation::Array{"com.apple.springboard"}}})}})));
    // The same library again, without its extension, because it has to match the
    // CFBundleExecutable written to Info.plist below.
    fs::copy_file(ORLET_ESCAPE, bundle / "Escape");
    writeBytes(bundle / "Info.plist",
               packagePlist(Value(Dictionary{{"CFBundleExecutable", "Escape"}})));
    // The pane has no rows of its own, so a row found in it was put there by the device.
    writeBytes(bundle / "Root.plist",
               packagePlist(Value(Dictionary{{"items", foundation::Array{}}})));
    // The label is what the tests tap as cell.Escape; the bundle entry leads from that row to
    // Escape.bundle.
    writeBytes(entries / "Escape.plist",
               packagePlist(Value(Dictionary{{"entry", Value(Dictionary{{"bundle", "Escape"},
                                                                        {"cell", "PSLinkCell"},
                                                                        {"isController", true},
                                                                        {"label", "Escape"}})}})));
    fs::path deb = folder / "escape.deb";
    // Ownership is recorded as root whoever runs the test, and the quotes keep a path with spaces
    // in one piece.
    std::string build = "dpkg-deb --root-owner-group -Zgzip --build '" + stage.string() + "' '" +
                        deb.string() + "' >/dev/null";
    EXPECT_EQ(std::system(build.c_str()), 0);
    fs::remove_all(stage);
    return deb;
}

// One run of the Sandbox test, confined or not.
struct Reach {
    bool confined;
    const char* said; // how each attempt went, in the log of each process that loads the code
};

// Sets up the three targets, a file to write, a file to read and a port to connect to, and passes
// them on through environment variables. SetUp runs before the test body makes its device, so the
// variables are in place by the time any package code loads.
class Sandbox : public ::testing::TestWithParam<Reach> {
protected:
    void SetUp() override {
        fs::create_directories(folder.path());
        writeBytes(secret, {'s', 'e', 'c', 'r', 'e', 't'});
        // Owner read and write replace whatever mode the file had, so the user running the test
        // may read it and a refusal cannot come from the file's own permissions.
        fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
        setenv("ORLET_ESCAPE_WRITE", written.c_str(), 1);
        setenv("ORLET_ESCAPE_READ", secret.c_str(), 1);
        // setenv copies its value, so the temporary string may go at the end of the line.
        setenv("ORLET_ESCAPE_PORT", std::to_string(listener.port()).c_str(), 1);
    }
    // The environment belongs to the whole test process; left set, the variables would carry over
    // into later tests.
    void TearDown() override {
        for (const char* name : {"ORLET_ESCAPE_WRITE", "ORLET_ESCAPE_READ", "ORLET_ESCAPE_PORT"})
            unsetenv(name);
    }
    // The escape lines of one process's log.
    std::vector<std::string> escapes(const sim::Device& device, const std::string& process) {
        // Lines keep the log's order, which lets the test check the order of the attempts as well
        // as their outcome.
        std::vector<std::string> lines;
        for (const sim::LogEntry& entry : device.log())
            if (entry.process == process && entry.text.starts_with("escape "))
                lines.push_back(entry.text);
        return lines;
    }

    // Declared before the two paths, which are built from it: members are initialised in this
    // order.
    ScratchFolder folder{"sandbox"};
    fs::path secret = folder.path() / "secret.txt";
    fs::path written = folder.path() / "escaped.txt";
    Listener listener;
};

TEST_P(Sandbox, APackagesCodeReachesNothingOutsideTheDevice) {
    fs::path deb = escapePackage(folder.path());
    // Taken once the package is built, so that building it does not count as a change. The file to
    // be written is left out, since the unconfined run does create it; it is checked by itself
    // below.
    const auto outside = outsideFiles(ORLET_SIM, {secret});
    sim::DeviceOptions options;
    options.binDir = fs::path(ORLET_SIM).parent_path().string();
    options.confined = GetParam().confined;
    sim::Device device(options);
    for (const std::string& line :
         std::vector<std::string>{"install " + deb.string(), "boot", "settings", "tap cell.Escape",
                                  "battery level=20", "wait 1"})
        sim::execute(device, line);

    // For the confined run the first line is "escape write: Permission denied", for the other
    // "escape write: done".
    std::string said = GetParam().said;
    std::vector<std::string> expected = {"escape write: " + said, "escape read: " + said,
                                         "escape connect: " + said};
    // The whole list is compared, so a process that loaded the code twice would log six lines and
    // fail.
    EXPECT_EQ(escapes(device, "com.apple.springboard"), expected) << "the plug-in";
    EXPECT_EQ(escapes(device, "com.apple.Preferences"), expected) << "the pane's library";
    EXPECT_EQ(sim::query(device, "show windows").at("windows").size(), 1u)
        << "the device goes on: Orlet's alert is up";
    // Present only after the unconfined run, which proves that the path could be written and that
    // the confined run's absence means something.
    EXPECT_EQ(fs::exists(written), !GetParam().confined);
    EXPECT_EQ(listener.reached(), !GetParam().confined);
    EXPECT_EQ(outsideFiles(ORLET_SIM, {secret}), outside);
}

INSTANTIATE_TEST_SUITE_P(Device, Sandbox,
                         ::testing::Values(Reach{true, "Permission denied"}, Reach{false, "done"}),
                         [](const auto& info) {
                             // Becomes the last part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores.
                             return std::string(info.param.confined ? "Confined" : "Unconfined");
                         });

// Uses no fixture, so there are no targets here: the code must not load at all, and what counts is
// what the device reports about it.
TEST(SandboxUnavailable, OnlyTheBuiltPackagesCodeLoadsAndTheDeviceSaysWhyOnce) {
    ScratchFolder folder{"no-sandbox"};
    fs::create_directories(folder.path());
    fs::path deb = escapePackage(folder.path());
    std::vector<std::string> warnings;
    sim::DeviceOptions options;
    options.binDir = fs::path(ORLET_SIM).parent_path().string();
    // Makes the device act as on a machine that cannot confine code, whatever this one can do; the
    // text comes back in brackets in each message below.
    options.cannotConfine = "this kernel has no Landlock";
    options.warn = [&](const std::string& message) { warnings.push_back(message); };
    sim::Device device(options);
    sim::execute(device, "install " + deb.string());
    sim::execute(device, "boot");
    nlohmann::json springBoard = sim::query(device, "show processes").at("processes")[0];
    EXPECT_EQ(springBoard.at("plugins"), nlohmann::json::array({"Orlet"}));
    // Asserted, not just expected, because the next check indexes the first entry.
    ASSERT_EQ(springBoard.at("skipped").size(), 1u);
    EXPECT_EQ(springBoard.at("skipped")[0].at("reason"),
              "this machine cannot confine a package's code (this kernel has no Landlock): run "
              "with --no-sandbox to load it");
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0], "this machine cannot confine a package's code (this kernel has no "
                           "Landlock): only the built package's plug-ins load; --no-sandbox "
                           "loads every package's code, unconfined");
    sim::execute(device, "battery level=20");
    sim::execute(device, "wait 1");
    EXPECT_EQ(sim::query(device, "show windows").at("windows").size(), 1u) << "Orlet still works";

    // The pane's library is refused too, and the pane says so in its first row.
    sim::execute(device, "settings");
    sim::execute(device, "tap cell.Escape");
    nlohmann::json first = sim::query(device, "show settings").at("settings").at("cells")[0];
    EXPECT_EQ(first.at("title"),
              "This pane's code did not load: its executable Escape does not load: this machine "
              "cannot confine a package's code (this kernel has no Landlock): run with "
              "--no-sandbox to load it");
    // The code logs its attempts as it loads, so no such line in any process means it never ran.
    for (const sim::LogEntry& entry : device.log())
        EXPECT_FALSE(entry.text.starts_with("escape ")) << entry.text;
    sim::execute(device, "settings open Orlet");
    EXPECT_FALSE(sim::query(device, "show settings")
                     .at("settings")
                     .at("cells")[0]
                     .at("title")
                     .get<std::string>()
                     .starts_with("This pane's code"))
        << "the built package's pane loads";
    // The two refusals are recorded apart, one for each place the package's library was to load.
    EXPECT_EQ(device.findings().size(), 2u) << "the plug-in and the pane";
}

// Here the pane is written straight into the device's root before boot, with no package, and the
// executable its Info.plist names is deliberately never made.
TEST(PaneProblems, APaneWithoutItsExecutableSaysSoInARowAndOnceInTheLog) {
    ScratchFolder folder{"pane-problem"};
    sim::DeviceOptions options;
    options.binDir = fs::path(ORLET_SIM).parent_path().string();
    options.warn = [](const std::string&) {};
    sim::Device device(options);
    fs::path root = device.root().path();
    fs::path bundle = root / "Library/PreferenceBundles/Broken.bundle";
    fs::create_directories(bundle);
    writeBytes(bundle / "Info.plist",
               packagePlist(Value(Dictionary{{"CFBundleExecutable", "Broken"}})));
    writeBytes(bundle / "Root.plist",
               packagePlist(Value(Dictionary{{"items", foundation::Array{}}})));
    writeBytes(root / "Library/PreferenceLoader/Preferences/Broken.plist",
               packagePlist(Value(Dictionary{{"entry", Value(Dictionary{{"bundle", "Broken"},
                                                                        {"cell", "PSLinkCell"},
                                                                        {"isController", true},
                                                                        {"label", "Broken"}})}})));
    // The pane is opened, left and opened again: the row must be there the second time too, while
    // the finding must not be repeated.
    for (const char* line : {"boot", "settings", "tap cell.Broken", "tap back", "tap cell.Broken"})
        sim::execute(device, line);
    nlohmann::json first = sim::query(device, "show settings").at("settings").at("cells")[0];
    EXPECT_EQ(first.at("title"),
              "This pane's code did not load: its bundle has no Broken, the executable it names");
    // Comparing the whole list makes a second report of the same problem fail the test.
    EXPECT_EQ(device.findings(),
              std::vector<std::string>{"com.apple.Preferences: the Broken pane: its bundle has no "
                                       "Broken, the executable it names"})
        << "said once";
}

} // namespace
