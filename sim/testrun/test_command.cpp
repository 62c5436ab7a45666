/*
 * Checks a test command, runs its cases and reports on them. runTestCommand first turns the
 * command's fields into a list of TestCases, so that a mistake ends it before a script starts,
 * then hands the list to a TestRun and prints a line as each result comes back. The summary, the
 * JUnit file and the contact sheet are made last, from the collected results. The TestRun must
 * outlive the contact sheet, since the last screens lie in the folder its destructor removes.
 */
#include "sim/testrun/test_command.h"

#include "sim/errors.h"
#include "sim/host_files.h"
#include "sim/process/painter_module.h"
#include "sim/stop_request.h"
#include "sim/testrun/test_reports.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

namespace sim {
namespace {

void writeText(const std::filesystem::path& path, const std::string& text) {
    // The callback answers with an empty string when the whole text was written, else with errno's
    // message.
    replaceRegularFile(path, [&](std::FILE* file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size()
                   ? std::string()
                   : std::string(std::strerror(errno));
    });
}

// A row a script, a column a profile (one for each script's own when no profiles are named).
ContactSheet contactSheetOf(const std::vector<TestCase>& cases,
                            const std::vector<TestResult>& results,
                            const std::vector<std::string>& profiles) {
    ContactSheet sheet;
    sheet.columns = profiles.empty() ? std::vector<std::string>{"its own profile"} : profiles;
    // Rows follow a script's first appearance: a.sim and b.sim on two profiles are four cases but
    // two rows, 0 and 1, as emplace refuses a script it already holds.
    std::map<std::string, std::size_t> rowOf;
    for (const TestCase& test : cases)
        if (rowOf.emplace(test.script, sheet.rows.size()).second) sheet.rows.push_back(test.script);
    // The whole grid is laid out first, so a pair of script and profile that the shard left out
    // keeps a blank cell.
    sheet.cells.assign(sheet.rows.size(), std::vector<ContactSheet::Cell>(sheet.columns.size()));
    for (const TestResult& result : results) {
        std::size_t column = 0;
        // The search finds a column because testCases made the cases from these same profiles;
        // without profiles, column 0 is the only one.
        if (!profiles.empty())
            column = static_cast<std::size_t>(
                std::find(profiles.begin(), profiles.end(), result.testCase.profile) -
                profiles.begin());
        sheet.cells[rowOf.at(result.testCase.script)][column] = {result.lastScreen, result.passed,
                                                                 true};
    }
    return sheet;
}

} // namespace

int runTestCommand(const TestCommand& command, std::ostream& out, std::ostream& err) {
    std::vector<TestCase> cases, all;
    std::vector<std::string> profiles;
    std::filesystem::path junit, contactSheet;
    TestRunOptions options;
    try {
        if (command.jobs && *command.jobs < 1)
            throw UsageError("--jobs takes how many scripts run at once, 1 or more, not " +
                             std::to_string(*command.jobs));
        // The comparison is negated so that NaN, which is not above 0 either, is refused; isfinite
        // turns infinity away.
        if (!(command.timeoutSeconds > 0) || !std::isfinite(command.timeoutSeconds))
            throw UsageError("--timeout takes seconds above 0");
        if (command.inputs.empty()) throw UsageError("test takes the scripts or folders to run");
        if (!command.profiles.empty()) profiles = testProfiles(command.profiles);
        all = testCases(testScripts(command.inputs), profiles);
        cases = command.shard.empty() ? all : shareOf(all, parseShard(command.shard));
        if (!command.junit.empty()) junit = writableRegularFile(command.junit);
        if (!command.contactSheet.empty()) {
            if (std::filesystem::path(command.contactSheet).extension() != ".png")
                throw UsageError("--contact-sheet writes a PNG file: name it FILE.png, not " +
                                 command.contactSheet);
            contactSheet = writableRegularFile(command.contactSheet);
        }
    } catch (const UsageError& error) {
        err << "orlet-sim: " << error.what() << '\n';
        return ExitBadScript;
    } catch (const ScriptError& error) {
        err << "orlet-sim: " << error.what() << '\n';
        return ExitBadScript;
    }
    options.program = command.program;
    options.jobs = command.jobs.value_or(freeCores());
    options.timeoutSeconds = command.timeoutSeconds;
    options.updatePictures = command.updatePictures;
    options.confined = command.confined;
    options.strict = command.strict;
    options.keepLastScreens = !contactSheet.empty();

    auto started = std::chrono::steady_clock::now();
    std::size_t number = 0;
    if (command.tap) out << tapPlan(cases.size()) << std::flush;
    TestRun run(options);
    std::vector<TestResult> results;
    try {
        // Results are reported in the order of the cases, not as runs end, so the TAP numbers
        // count up along the plan.
        results = run.run(cases, [&](const TestResult& result) {
            if (command.tap)
                out << tapPoint(++number, result);
            else
                out << resultLine(result) << '\n';
            out.flush();
        });
    } catch (const Stopped& stopped) {
        // A stopped run gets no summary and no report files; SIGINT, signal 2, gives 130.
        return 128 + stopped.signal();
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    out << (command.tap ? "# " : "") << summaryLine(results) << '\n';

    // An empty list counts as passed: shard 4/5 of three cases runs nothing and succeeds.
    int status = std::all_of(results.begin(), results.end(),
                             [](const TestResult& result) { return result.passed; })
                     ? ExitSuccess
                     : ExitExpectationFailed;
    // A report that cannot be written decides the status, whether or not the runs passed.
    try {
        if (!junit.empty()) writeText(junit, junitReport(results, seconds));
        if (!contactSheet.empty())
            painterModule().writeContactSheet(contactSheetOf(cases, results, profiles),
                                              contactSheet.string());
    } catch (const std::exception& error) {
        err << "orlet-sim: " << error.what() << '\n';
        return ExitDeviceFailed;
    }
    return status;
}

} // namespace sim
