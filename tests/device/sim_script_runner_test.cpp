// Device scripts run a line at a time: queries print one line each, a bad line stops the run with
// "line N: message" and status 2, a failed expect with what it found and status 1, a failing
// device with status 3.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/script_runner.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Feeds short script texts to a fresh simulated device and checks three results: the exit status,
// standard output and standard error. runScript does the run for most tests and packs its results
// into ScriptRun. Two tests build the device and runner themselves, because they must set a file
// name or a stop signal before run is called. No device outlives its script, so tests share no
// state and each script has to boot its own device when it needs one.
struct ScriptRun {
    int status;
    std::string out;
    std::string err;
};

// The streams are kept apart so that a test can check that a failing run printed nothing, or only
// the answers from before the failure.
ScriptRun runScript(const std::string& script) {
    sim::DeviceOptions options;
    // The fixture is loaded into com.apple.springboard, so that process has to be running before a
    // script posts org.orlet.fixture names. The scripts that use them therefore boot first.
    options.extraPlugins = {{"OrletSimFixture", ORLET_SIM_FIXTURE, {"com.apple.springboard"}}};
    sim::Device device(options);
    std::istringstream input(script);
    std::ostringstream out, err;
    int status = sim::ScriptRunner(device, out, err).run(input);
    // The braces fill ScriptRun by position, so this order must match its fields. Swapping out and
    // err would still compile.
    return {status, out.str(), err.str()};
}

// Covers unknown commands, malformed arguments, commands given before or after boot, and bad
// expect syntax. Where a line has two faults, the case settles which is reported: "wait -1" on an
// unbooted device complains about the boot, not the number.
TEST(ScriptRunner, ABadLineStopsTheRunWithItsNumber) {
    struct Case {
        std::string script;
        // Only a prefix, so long usage texts and lists of switches can grow without breaking a
        // case. A case that ends in a newline, such as the one for "bot", pins the whole first
        // line.
        std::string message; // the start of what standard error says
    };
    const Case cases[] = {
        {"frobnicate", "line 1: unknown command frobnicate"},
        {"# comment\n\nboot\nwait soon", "line 4: wait takes seconds"},
        {"wait -1", "line 1: wait needs a booted device"},
        {"boot\nwait 1e3", "line 2: wait takes seconds"},
        {"device ios=nine", "line 1: ios= takes a version"},
        {"device profile=nokia", "line 1: unknown profile nokia"},
        {"device colour=red", "line 1: device takes no colour="},
        {"device tz=Mars/Olympus", "line 1: tz= takes a zone"},
        {"device tz=../../etc/passwd", "line 1: tz= takes a zone"},
        {"device screen=0x568", "line 1: screen= takes WIDTHxHEIGHT"},
        {"boot\ndevice ios=10.0", "line 2: device is a setup command: it must come before boot"},
        {"boot\nboot", "line 2: the device has already booted"},
        {"launch com.example.app", "line 1: launch needs a booted device: boot first"},
        {"boot\nlaunch 'a b'", "line 2: launch takes a bundle identifier"},
        {"prefs enabled", "line 1: expected KEY=VALUE, found enabled"},
        {"prefs =1", "line 1: expected KEY=VALUE, found =1"},
        {"prefs", "line 1: usage: prefs KEY=VALUE"},
        {"prefs-format json", "line 1: prefs-format takes xml or binary"},
        {"boot\npost darwin", "line 2: usage: post darwin NAME"},
        {"boot\npost darwin a b=c", "line 2: a Darwin notification carries no information"},
        {"boot\npost loud a", "line 2: usage: post darwin NAME"},
        {"say \"open", "line 1: unterminated \" quote"},
        {"show", "line 1: show what?"},
        {"show nothing", "line 1: unknown query nothing"},
        {"show log on=x", "line 1: show log takes no on=x"},
        {"show hooks", "line 1: com.apple.springboard is not running"},
        {"boot\nshow hooks in=com.example.none", "line 2: com.example.none is not running"},
        {"expect hooks hooks.length ==", "line 1: expect takes QUERY PATH OP VALUE"},
        {"expect hooks hooks.length ~ 3", "line 1: unknown comparison ~"},
        {"expect hooks hooks..length == 3", "line 1: bad path hooks..length"},
        {"bot", "line 1: unknown command bot (did you mean boot?)\n"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "boot",
         "line 1: unknown command \xEF\xBB\xBF"
         "boot"},
        {"boot\nscreenshot shot.jpg", "line 2: screenshot writes a PNG file"},
        {"boot\nscreenshot shot", "line 2: screenshot writes a PNG file"},
        {"boot\nswitch com.example.none on",
         "line 2: the device has no switch com.example.none (com.a3tweaks.switch.airplane-mode"},
        {"boot\nswitch com.a3tweaks.switch.wifi", "line 2: usage: switch ID on|off"},
        {"boot\nswitch com.a3tweaks.switch.wifi up", "line 2: switch takes on or off"},
        {"boot\npress power", "line 2: usage: press home|home-hold|home-double|simulated-lock|"},
        {"battery charging=maybe", "line 1: battery: charging=maybe is not yes or no"},
    };
    for (const Case& c : cases) {
        ScriptRun run = runScript(c.script);
        EXPECT_EQ(run.status, sim::ExitBadScript) << c.script;
        // rfind with position 0 can match only at the start of the text, so this is a starts-with
        // test.
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.script << "\n" << run.err;
    }
}

// show processes also works before boot and answers an empty list, so the script needs nothing
// else to prove that its first word was read correctly.
TEST(ScriptRunner, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    ScriptRun run = runScript("\xEF\xBB\xBFshow processes\n");
    EXPECT_EQ(run.status, sim::ExitSuccess) << run.err;
    EXPECT_EQ(run.out, "{\"processes\":[]}\n");
}

TEST(ScriptRunner, AScriptWithAFileNamePlacesErrorsAsCompilersDo) {
    sim::Device device;
    std::istringstream input("show processes\nwait soon\n");
    std::ostringstream out, err;
    sim::ScriptRunner runner(device, out, err);
    runner.setFileName("tour/my.sim");
    EXPECT_EQ(runner.run(input), sim::ExitBadScript);
    EXPECT_EQ(err.str().rfind("tour/my.sim:2: wait needs a booted device", 0), 0u) << err.str();
}

TEST(ScriptRunner, LinesBeforeABadOneHaveRun) {
    ScriptRun run = runScript("show processes\nshow notifications\nnonsense\nshow notifications\n");
    EXPECT_EQ(run.status, sim::ExitBadScript);
    EXPECT_EQ(run.out, "{\"processes\":[]}\n{\"notifications\":[]}\n");
    EXPECT_EQ(run.err, "line 3: unknown command nonsense\n");
}

TEST(ScriptRunner, ExpectPassesQuietlyAndFailsWithWhatItFound) {
    const std::string booted = "boot\npost darwin org.orlet.fixture.ping\n";
    // Single quotes hold a query and its option together as one argument. Bare words such as
    // script compare as strings, while 1 and null compare as JSON values.
    ScriptRun passing =
        runScript(booted + "expect notifications notifications.length == 1\n"
                           "expect notifications notifications[0].from == script\n"
                           "expect notifications notifications[0].userInfo == null\n"
                           "expect 'show log in=com.apple.springboard' log.length > 1\n"
                           "expect processes processes[0].plugins.length < 10\n"
                           "expect processes processes[0].bundle != '\"com.other\"'\n");
    EXPECT_EQ(passing.status, sim::ExitSuccess) << passing.err;
    EXPECT_EQ(passing.out, "");
    EXPECT_EQ(passing.err, "");

    struct Case {
        std::string line;
        std::string message;
    };
    // Comparing a string with a number by < is a failed expectation, not a bad script. With a
    // single notification posted, index 1 finds nothing, and the message then carries the whole
    // answer to show what was there.
    const Case cases[] = {
        {"expect notifications notifications[0].name == other",
         "line 3: expect failed: notifications[0].name is \"org.orlet.fixture.ping\" (wanted == "
         "\"other\")\n"},
        {"expect notifications notifications.length > 1",
         "line 3: expect failed: notifications.length is 1 (wanted > 1)\n"},
        {"expect notifications notifications[0].name < 3",
         "line 3: expect failed: notifications[0].name is \"org.orlet.fixture.ping\" (wanted < "
         "3)\n"},
        {"expect notifications notifications[1].name == x",
         "line 3: expect failed: show notifications has nothing at notifications[1].name (wanted "
         "== \"x\"); it answered {\"notifications\":[{\"center\":\"darwin\",\"from\":\"script\","
         "\"name\":\"org.orlet.fixture.ping\",\"userInfo\":null}]}\n"},
    };
    for (const Case& c : cases) {
        // The trailing show would print a line if the run carried on, which is what the empty
        // output check relies on.
        ScriptRun failing = runScript(booted + c.line + "\nshow notifications\n");
        EXPECT_EQ(failing.status, sim::ExitExpectationFailed) << c.line;
        EXPECT_EQ(failing.err, c.message);
        EXPECT_EQ(failing.out, "") << "the run goes no further than the failed expect";
    }
}

TEST(ScriptRunner, AFailingDeviceEndsWithStatusThree) {
    ScriptRun run = runScript("boot\npost darwin org.orlet.fixture.crash\nshow log\n");
    EXPECT_EQ(run.status, sim::ExitDeviceFailed);
    EXPECT_EQ(run.err.rfind("line 2: com.apple.springboard (pid ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

// Covers delayed and asynchronous work, where ordering could differ between runs. The later block
// reports 2500000000 nanoseconds, or 2.5 s, so the wait of 3 is long enough to reach it; a wait
// under 2.5 would lose that log line.
TEST(ScriptRunner, TheSameScriptPrintsTheSameEveryRun) {
    const std::string script = "boot\n"
                               "post darwin org.orlet.fixture.later\n"
                               "post darwin org.orlet.fixture.async\n"
                               "wait 3\n"
                               "post distributed org.orlet.fixture.info value=1\n"
                               "show log\nshow notifications\nshow hooks\n";
    ScriptRun first = runScript(script);
    ScriptRun second = runScript(script);
    EXPECT_EQ(first.status, sim::ExitSuccess) << first.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out.find("later block ran at 2500000000"), std::string::npos) << first.out;
}

// The flag is set before run starts, so even the first line must not execute. No real signal is
// raised. The status follows the shell's convention of 128 plus the signal number.
TEST(ScriptRunnerSignals, AStopSignalEndsTheRunBeforeItsNextLine) {
    sim::Device device;
    std::istringstream input("show processes\n");
    std::ostringstream out, err;
    // The runner gets a pointer to this variable, so it must stay alive for the whole run. The
    // type is the one a signal handler may write.
    volatile std::sig_atomic_t signal = SIGTERM;
    sim::ScriptRunner runner(device, out, err);
    runner.stopWhenSignalled(&signal);
    EXPECT_EQ(runner.run(input), 128 + SIGTERM);
    EXPECT_EQ(out.str(), "");
}

} // namespace
