/*
 * Runs test cases as child processes, several at once, and gathers a TestResult for each. TestRun
 * owns a temporary folder in which each case has a numbered folder for its output, errors, last
 * screen and temporary device. A single thread starts runs, polls them, times them out and
 * collects them. Each run leads its own process group, so that it can be signalled with its
 * children; processes in other groups are found through /proc by the folder on their command line.
 * Results are kept by case index, which lets them be reported in order.
 */
#include "sim/testrun/test_runner.h"

#include "sim/stop_request.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sched.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a run asked to stop has to end its device before it is killed.
constexpr auto stopGrace = std::chrono::seconds(2);
// How often the runs are looked at.
constexpr auto pollInterval = std::chrono::milliseconds(5);

// Reads to the end of the stream rather than by file size, which files in /proc give as 0. A file
// that cannot be opened gives an empty text.
std::string fileText(const fs::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

// The first line a run's standard error places in its script ("FILE:N: message"), else its first
// line of orlet-sim's own ("orlet-sim: …").
std::string firstFailure(const std::string& errors, const std::string& script) {
    std::istringstream lines(errors);
    std::string line, own;
    std::string placed = script + ":";
    while (std::getline(lines, line)) {
        // The script's name must be followed by digits and ": ", so "a.sim:3: expect failed" is
        // taken while "a.sim: 3" is not. Such a line wins over one of orlet-sim's own, even an
        // earlier one.
        if (line.starts_with(placed)) {
            std::size_t digits = placed.size();
            std::size_t end = line.find_first_not_of("0123456789", digits);
            if (end != std::string::npos && end > digits && line.compare(end, 2, ": ") == 0)
                return line;
        }
        if (own.empty() && line.starts_with("orlet-sim: ")) own = line;
    }
    return own;
}

// The device's processes run in process groups of their own, so that a terminal's Ctrl-C reaches
// orlet-sim alone: ending a run's group does not end them. Each names its device's folder, which
// lies in the run's own folder, on its command line; those still there once the run has ended
// are ended with their groups (what they started).
void endProcessesNaming(const std::string& folder) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename().string();
        // Only the folders of /proc named by a number alone are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (fileText(entry.path() / "cmdline").find(folder) == std::string::npos) continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == getpid()) continue;
        // A negative pid signals a whole group. That is done only when the process leads its
        // group, since a group led by another process may hold ones that have nothing to do with
        // this folder.
        if (getpgid(pid) == pid) kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
}

// A child that has been started and not yet collected. `pid` is also its process group's number.
// `stopAsked` is set once a timeout has sent SIGTERM, and the grace before SIGKILL counts from it.
struct Running {
    std::size_t index;
    pid_t pid;
    fs::path folder;
    Clock::time_point started;
    std::optional<Clock::time_point> stopAsked;
    bool timedOut = false;
};

} // namespace

int freeCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts the cores this process may use, which can be fewer than the machine
    // has. The fallback may answer 0 when it does not know, so the result is kept at 1 or more.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

TestRun::TestRun(TestRunOptions options) : options_(std::move(options)) {
    std::string pattern = (fs::temp_directory_path() / "orlet-test-XXXXXX").string();
    // mkdtemp writes the name it made over the X's in the string itself, so `pattern` holds the
    // real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder: " +
                                 std::string(std::strerror(errno)));
    folder_ = pattern;
}

TestRun::~TestRun() {
    std::error_code ignored;
    // The error code keeps a failed removal from raising out of a destructor.
    fs::remove_all(folder_, ignored);
}

// Needs options_.jobs to be 1 or more, or no case would ever start; runTestCommand sees to that.
// The results come back in the order of `cases`. Whatever is raised on the way, by a failed start
// or by `reported`, ends the runs still going before it reaches the caller.
std::vector<TestResult> TestRun::run(const std::vector<TestCase>& cases,
                                     const std::function<void(const TestResult&)>& reported) {
    std::vector<std::optional<TestResult>> results(cases.size());
    std::vector<Running> running;
    std::size_t next = 0, reportedUpTo = 0;

    auto start = [&](std::size_t index) {
        const TestCase& test = cases[index];
        fs::path folder = fs::path(folder_) / std::to_string(index);
        fs::create_directories(folder / "tmp");
        std::vector<std::string> arguments = {options_.program, "run"};
        if (!test.profile.empty()) arguments.insert(arguments.end(), {"--profile", test.profile});
        if (options_.keepLastScreens)
            arguments.insert(arguments.end(), {"--last-screen", (folder / "last.png").string()});
        if (options_.updatePictures) arguments.push_back("--update-pictures");
        if (!options_.confined) arguments.push_back("--no-sandbox");
        if (options_.strict) arguments.push_back("--strict");
        arguments.insert(arguments.end(), {"--", test.script});
        // execv takes pointers to writable text ended by a null. They point into `arguments`,
        // which must not change from here on.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::string out = (folder / "out").string(), err = (folder / "err").string();
        std::string temporary = (folder / "tmp").string();
        pid_t pid = fork();
        if (pid < 0)
            throw std::runtime_error("cannot start a run: " + std::string(strerror(errno)));
        if (pid == 0) {
            setpgid(0, 0);
            // Its temporary device, and the files expect screen draws, go where the run's files
            // are, which go when the test ends, even after a run that was killed.
            setenv("TMPDIR", temporary.c_str(), 1);
            int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
            int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            // Without its three files the child ends with 127, the same status as when the program
            // cannot be executed.
            if (input < 0 || output < 0 || error < 0) _exit(127);
            // The copies dup2 makes are without O_CLOEXEC, so the program keeps these three while
            // the descriptors they came from close at execv.
            dup2(input, STDIN_FILENO);
            dup2(output, STDOUT_FILENO);
            dup2(error, STDERR_FILENO);
            // A signal that is ignored stays ignored across execv; the default is set again so
            // that the run can be stopped by these.
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            signal(SIGHUP, SIG_DFL);
            execv(argv[0], argv.data());
            _exit(127);
        }
        setpgid(pid, pid); // as the child does, so that neither waits for the other
        running.push_back({index, pid, folder, Clock::now(), std::nullopt});
    };

    auto finish = [&](const Running& run, int waitStatus) {
        TestResult result;
        result.testCase = cases[run.index];
        result.seconds = std::chrono::duration<double>(Clock::now() - run.started).count();
        // A run ended by a signal gets a shell's status: SIGKILL, signal 9, gives 137.
        result.status =
            WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
        result.timedOut = run.timedOut;
        // A run that timed out has failed even if it answered SIGTERM by ending with status 0.
        result.passed = !run.timedOut && WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
        result.output = fileText(run.folder / "out");
        result.errors = fileText(run.folder / "err");
        std::error_code ignored;
        if (fs::is_regular_file(run.folder / "last.png", ignored))
            result.lastScreen = (run.folder / "last.png").string();
        if (run.timedOut) {
            std::ostringstream message;
            message << "timed out after " << options_.timeoutSeconds << " s; its processes ended";
            result.failure = message.str();
        } else if (!result.passed) {
            result.failure = firstFailure(result.errors, result.testCase.script);
            if (result.failure.empty())
                result.failure =
                    WIFEXITED(waitStatus)
                        ? "ended with status " + std::to_string(result.status)
                        : "was killed by signal " + std::to_string(WTERMSIG(waitStatus));
        }
        // Its temporary device, if the run could not remove it, and what ran there.
        endProcessesNaming((run.folder / "tmp").string() + "/");
        // Only the temporary folder goes now; last.png stays beside it until the TestRun is
        // destroyed, for the contact sheet.
        fs::remove_all(run.folder / "tmp", ignored);
        results[run.index] = std::move(result);
        // Reports as far as the results have no gap. If case 2 ends first it waits here; once 0
        // and 1 are in, all three are reported.
        while (reportedUpTo < results.size() && results[reportedUpTo])
            reported(*results[reportedUpTo++]);
    };

    auto endAll = [&] {
        // All groups are killed before the first wait, so that the runs end together and not one
        // after another.
        for (Running& run : running)
            kill(-run.pid, SIGKILL);
        for (Running& run : running) {
            while (waitpid(run.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            endProcessesNaming((run.folder / "tmp").string() + "/");
        }
        running.clear();
    };

    auto timeout = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options_.timeoutSeconds));
    try {
        while (next < cases.size() || !running.empty()) {
            // Looked at before new runs are started. The signal is passed on to each run's group,
            // and those that end within the grace are collected here; endAll kills what is left.
            if (int signal = stopSignal) {
                for (Running& run : running)
                    kill(-run.pid, signal);
                Clock::time_point until = Clock::now() + stopGrace;
                while (!running.empty() && Clock::now() < until) {
                    std::erase_if(running, [](const Running& run) {
                        return waitpid(run.pid, nullptr, WNOHANG) == run.pid;
                    });
                    std::this_thread::sleep_for(pollInterval);
                }
                endAll();
                throw Stopped(signal);
            }
            while (next < cases.size() && running.size() < static_cast<std::size_t>(options_.jobs))
                start(next++);
            bool ended = false;
            for (std::size_t i = 0; i < running.size();) {
                // Zeroed because waitid with WNOHANG also answers 0 when the child has not ended,
                // leaving si_pid at 0. WNOWAIT leaves the ended child uncollected, which keeps its
                // number from being given to another process until the group has been killed.
                siginfo_t info{};
                if (waitid(P_PID, static_cast<id_t>(running[i].pid), &info,
                           WEXITED | WNOHANG | WNOWAIT) == 0 &&
                    info.si_pid == running[i].pid) {
                    // Copied, since the erase below destroys this place in the list. The next run
                    // then moves to index i, which is why the loop goes on without counting up.
                    Running run = running[i];
                    running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                    // A run's group may hold a process it left behind: none outlives the run. The
                    // group is the run's own until it is reaped.
                    kill(-run.pid, SIGKILL);
                    int status = 0;
                    while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
                    }
                    finish(run, status);
                    ended = true;
                    continue;
                }
                Running& run = running[i++];
                Clock::time_point now = Clock::now();
                // Two steps: SIGTERM once the timeout has passed, then SIGKILL if the run is still
                // there after the grace. With a timeout of 120 s the kill comes at about 122 s,
                // and is repeated at each look until the run is collected.
                if (!run.stopAsked && now - run.started > timeout) {
                    run.timedOut = true;
                    run.stopAsked = now;
                    kill(-run.pid, SIGTERM);
                } else if (run.stopAsked && now - *run.stopAsked > stopGrace) {
                    kill(-run.pid, SIGKILL);
                }
            }
            // No sleep after a run has ended, so its place is filled at once.
            if (!ended) std::this_thread::sleep_for(pollInterval);
        }
    } catch (...) {
        endAll();
        throw;
    }
    std::vector<TestResult> all;
    // Each result is set here: the loop ends only when all cases were started and none is running,
    // and finish stored a result for each one collected.
    for (std::optional<TestResult>& result : results)
        all.push_back(std::move(*result));
    return all;
}

} // namespace sim
