// orlet-bench-gauge: the gauge sampling side by side with its baselines, each run in turn, round
// after round, so that a change in the machine's load touches every contender alike. Each round
// also notes how many of the machine's cores the rest of the machine left free while it ran (from
// /proc/stat, less this process's own use); the sampling's ratios to each baseline, round by round,
// are then given by free cores, with the goals judged on the rounds that had at least five free.
//
//   sampling          Orlet's sampleBatteryGauge: seven pipelines of three programs, from seven
//                     launcher threads
//   one-by-one        the same seven readings one after another (getValue_forKey seven times)
//   shell             the same seven pipelines run by `/bin/sh -c`
//   plain-at-once     the sampling's own 21 command lines and pipes, started bare, one pipeline
//                     from each of seven threads kept for the whole run, as the gauge has seven
//                     launchers: what lies between it and the sampling is the project's launching
//   limit             one registry run, its seven values picked out in this process
//
// plain-at-once starts its programs with a launcher of its own: vfork, the pipe ends put in place,
// execve; nothing of the project's.

#include "bench/bench_device.h"
#include "platform/foundation/task.h"
#include "springboard/gauge.h"
#include "springboard/snapshot.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const char* const properties[] = {"FullyCharged",        "AppleRawCurrentCapacity",
                                  "AppleRawMaxCapacity", "InstantAmperage",
                                  "DesignCapacity",      "Temperature",
                                  "CycleCount"};

// The seven pipelines as a shell writes them, with the device's own programs.
std::string shellScript(const std::string& root) {
    std::string script;
    for (const char* key : properties) {
        std::string k(key);
        script += root + "/usr/sbin/ioreg -rd1 -c AppleARMPMUCharger | " + root +
                  "/bin/grep -o '\"" + k + "\" = [^ ]*' | " + root +
                  "/bin/sed -e 's/=//g' -e 's/\"//g' -e 's/ //g' -e 's/" + k + "//'\n";
    }
    return script;
}

// Runs the shell on `script`, its output drained, in the POSIX locale the device's programs have.
void runShell(const std::string& script) {
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view variable(*entry);
        if (!variable.starts_with("LANG") && !variable.starts_with("LC_"))
            environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string sh = "/bin/sh", dashC = "-c", text = script;
    char* argv[] = {sh.data(), dashC.data(), text.data(), nullptr};
    pid_t pid = 0;
    int error = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char buffer[4096];
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    if (error != 0) throw std::runtime_error("cannot start /bin/sh");
    int status = 0;
    waitpid(pid, &status, 0);
}

// This process's environment without the host's locale, as the device's programs have it.
char* const* plainEnvironment() {
    static std::vector<char*> environment = [] {
        std::vector<char*> kept;
        for (char** entry = environ; *entry; ++entry) {
            std::string_view variable(*entry);
            if (!variable.starts_with("LANG") && !variable.starts_with("LC_"))
                kept.push_back(*entry);
        }
        kept.push_back(nullptr);
        return kept;
    }();
    return environment.data();
}

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::_Exit(2);
}

// The benchmark's own launcher: vfork, the pipe ends put in place, execve; nothing of the
// project's. Starts `argv` reading `input` and writing `output` (-1 keeps this process's own).
pid_t startPlain(char* const* argv, int input, int output) {
    pid_t pid = vfork();
    if (pid == 0) {
        if ((input < 0 || dup2(input, STDIN_FILENO) == STDIN_FILENO) &&
            (output < 0 || dup2(output, STDOUT_FILENO) == STDOUT_FILENO))
            execve(argv[0], argv, plainEnvironment());
        _exit(127);
    }
    if (pid < 0) fail("orlet-bench-gauge: vfork");
    return pid;
}

// Three programs (each a path and its arguments) joined by two pipes, as the gauge reader joins
// them, started by the plain launcher, the last one's output read to its end, then all reaped.
class PlainPipeline {
public:
    explicit PlainPipeline(std::vector<std::vector<std::string>> programs)
        : programs_(std::move(programs)) {}

    // Answers how many bytes the last program wrote.
    std::size_t run() const {
        std::vector<pid_t> started;
        int input = -1;
        for (const std::vector<std::string>& words : programs_) {
            std::vector<char*> argv;
            for (const std::string& word : words)
                argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) != 0) fail("orlet-bench-gauge: pipe");
            started.push_back(startPlain(argv.data(), input, fds[1]));
            close(fds[1]);
            if (input >= 0) close(input);
            input = fds[0];
        }
        char buffer[4096];
        std::size_t written = 0;
        for (ssize_t count; (count = read(input, buffer, sizeof buffer)) > 0;)
            written += static_cast<std::size_t>(count);
        close(input);
        for (pid_t program : started) {
            int status = 0;
            while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
            }
        }
        return written;
    }

private:
    std::vector<std::vector<std::string>> programs_;
};

// Seven threads, started once, that each run their pipeline when told, all at once.
class AtOnce {
public:
    explicit AtOnce(std::vector<PlainPipeline> pipelines)
        : pipelines_(std::move(pipelines)), written_(pipelines_.size()) {
        for (std::size_t i = 0; i < pipelines_.size(); ++i)
            threads_.emplace_back([this, i] {
                for (;;) {
                    start_.arrive_and_wait();
                    if (ending_) return;
                    written_[i] = pipelines_[i].run();
                    done_.arrive_and_wait();
                }
            });
    }
    ~AtOnce() {
        ending_ = true;
        start_.arrive_and_wait();
        for (std::thread& thread : threads_)
            thread.join();
    }
    void run() {
        start_.arrive_and_wait();
        done_.arrive_and_wait();
    }
    // Whether every pipeline's last program wrote something in the last run.
    bool allWrote() const {
        return std::all_of(written_.begin(), written_.end(), [](std::size_t n) { return n > 0; });
    }

private:
    std::vector<PlainPipeline> pipelines_;
    std::vector<std::size_t> written_;
    std::atomic<bool> ending_ = false;
    std::barrier<> start_{static_cast<std::ptrdiff_t>(pipelines_.size()) + 1};
    std::barrier<> done_{static_cast<std::ptrdiff_t>(pipelines_.size()) + 1};
    std::vector<std::thread> threads_;
};

// The gauge reader's seven pipelines, with the device's programs at their host paths.
std::vector<PlainPipeline> gaugePipelines(const std::string& root) {
    std::vector<PlainPipeline> pipelines;
    for (const char* key : properties) {
        std::string k(key);
        pipelines.emplace_back(std::vector<std::vector<std::string>>{
            {root + "/usr/sbin/ioreg", "-rd1", "-c", "AppleARMPMUCharger"},
            {root + "/bin/grep", "-o", "\"" + k + "\" = [^ ]*"},
            {root + "/bin/sed", "-e", "s/=//g", "-e", "s/\"//g", "-e", "s/ //g", "-e",
             "s/" + k + "//"}});
    }
    return pipelines;
}

// One registry run; each value is what follows `"KEY" = ` up to the next space or line end.
void runLimit() {
    auto ioreg = foundation::NSTask::new_();
    ioreg->setLaunchPath("/usr/sbin/ioreg");
    ioreg->setArguments({"-rd1", "-c", "AppleARMPMUCharger"});
    auto output = foundation::NSPipe::new_();
    ioreg->setStandardOutput(output);
    ioreg->launch();
    foundation::Data data = output->fileHandleForReading()->readDataToEndOfFile();
    std::string_view text(reinterpret_cast<const char*>(data.bytes.data()), data.bytes.size());
    int found = 0;
    for (const char* key : properties) {
        std::string needle = "\"" + std::string(key) + "\" = ";
        if (std::size_t at = text.find(needle); at != std::string_view::npos) {
            std::size_t start = at + needle.size();
            found += !text.substr(start, text.find_first_of(" \n", start) - start).empty();
        }
    }
    if (found != 7) throw std::runtime_error("the registry lacks a gauge property");
}

struct Contender {
    const char* name;
    std::function<void()> run;
    std::vector<double> milliseconds; // one a round
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The whole machine's processor time from /proc/stat, in clock ticks, and this process's own (its
// threads and every child it has reaped, with theirs), in seconds.
struct Usage {
    double busy = 0;
    double total = 0;
    int cores = 0;
    double own = 0;
};

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

Usage usageNow() {
    Usage usage;
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        if (!line.starts_with("cpu")) break;
        if (line.size() > 3 && line[3] != ' ') {
            ++usage.cores;
            continue;
        }
        // user nice system idle iowait irq softirq steal (guest time is inside user already)
        std::istringstream fields(line.substr(3));
        double value[8] = {};
        for (double& v : value)
            fields >> v;
        double idle = value[3] + value[4];
        usage.busy = value[0] + value[1] + value[2] + value[5] + value[6] + value[7];
        usage.total = usage.busy + idle;
    }
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage own{};
        getrusage(who, &own);
        usage.own += seconds(own.ru_utime) + seconds(own.ru_stime);
    }
    return usage;
}

// Whole cores the rest of the machine left idle between two readings: the cores less the others'
// busy time over the time that passed.
int freeCores(const Usage& before, const Usage& after) {
    double elapsed = (after.total - before.total) / after.cores; // ticks of one core
    if (elapsed <= 0) return 0;
    double others = (after.busy - before.busy) -
                    (after.own - before.own) * static_cast<double>(sysconf(_SC_CLK_TCK));
    double free = after.cores - std::max(0.0, others) / elapsed;
    return std::clamp(static_cast<int>(std::floor(free)), 0, after.cores);
}

struct Goal {
    const char* against;
    const char* name;
    double atMost;
};
constexpr int judgedFrom = 5;

// The sampling's ratio to one contender, round by round, by free cores.
void printRatios(const Contender& sampling, const Contender& other, const std::vector<int>& free) {
    std::map<int, std::vector<double>> byFree;
    for (std::size_t round = 0; round < free.size(); ++round)
        byFree[free[round]].push_back(sampling.milliseconds[round] / other.milliseconds[round]);
    std::printf("  sampling / %s\n    %10s %7s %8s %8s %8s\n", other.name, "free cores", "rounds",
                "median", "min", "max");
    for (const auto& [cores, ratios] : byFree) {
        auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("    %10d %7zu %7.2fx %7.2fx %7.2fx\n", cores, ratios.size(), median(ratios),
                    *low, *high);
    }
}

// The rounds that had `judgedFrom` free cores or more.
std::vector<std::size_t> judgedRounds(const std::vector<int>& free) {
    std::vector<std::size_t> rounds;
    for (std::size_t round = 0; round < free.size(); ++round)
        if (free[round] >= judgedFrom) rounds.push_back(round);
    return rounds;
}

// A goal on the given rounds: the sampling's and the baseline's median times, and the median of
// their ratios round by round (each round's pair ran under the same load), with its verdict when
// `judged`; answers whether it was missed.
bool printGoal(const Contender& sampling, const Contender& other, const Goal& goal,
               const std::vector<std::size_t>& rounds, bool judged) {
    std::vector<double> mine, theirs, ratios;
    for (std::size_t round : rounds) {
        mine.push_back(sampling.milliseconds[round]);
        theirs.push_back(other.milliseconds[round]);
        ratios.push_back(mine.back() / theirs.back());
    }
    double ratio = median(ratios);
    bool met = ratio <= goal.atMost;
    std::printf("  %-34s %8.3f ms  %8.3f ms  %5.2fx   goal <= %.2fx  %s\n", goal.name, median(mine),
                median(theirs), ratio, goal.atMost,
                !judged ? "not judged"
                : met   ? "met"
                        : "MISSED");
    return judged && !met;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times Orlet's gauge sampling side by side with its baselines, interleaved."};
    int rounds = 100;
    app.add_option("--rounds", rounds, "rounds, each running every contender once")
        ->check(CLI::PositiveNumber);
    std::string only;
    app.add_option("--only", only, "run just this contender, untimed, for a profiler to watch")
        ->check(CLI::IsMember({"sampling", "one-by-one", "shell", "plain-at-once", "limit"}));
    CLI11_PARSE(app, argc, argv);

    try {
        bench::BenchDevice device;
        device.boot();
        std::string script = shellScript(device.root().string());
        AtOnce plainAtOnce(gaugePipelines(device.root().string()));
        std::vector<Contender> contenders = {
            {"sampling", [] { sampleBatteryGauge(); }, {}},
            {"one-by-one",
             [] {
                 for (const char* key : properties)
                     getValue_forKey(key);
             },
             {}},
            {"shell", [&script] { runShell(script); }, {}},
            {"plain-at-once", [&plainAtOnce] { plainAtOnce.run(); }, {}},
            {"limit", runLimit, {}},
        };
        if (!only.empty()) {
            auto chosen = std::find_if(contenders.begin(), contenders.end(),
                                       [&only](const Contender& c) { return c.name == only; });
            for (int round = 0; round < rounds; ++round)
                chosen->run();
            return 0;
        }
        for (Contender& contender : contenders)
            contender.run(); // warm the caches before anything counts
        if (!plainAtOnce.allWrote())
            throw std::runtime_error("the plain launcher's gauge pipelines printed nothing");
        std::vector<int> free;
        for (int round = 0; round < rounds; ++round) {
            Usage before = usageNow();
            // Each round starts with the next contender, so none always runs after the same one.
            for (std::size_t k = 0; k < contenders.size(); ++k) {
                Contender& contender = contenders[(round + k) % contenders.size()];
                auto start = std::chrono::steady_clock::now();
                contender.run();
                std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - start;
                contender.milliseconds.push_back(took.count());
            }
            free.push_back(freeCores(before, usageNow()));
        }

        int cores = usageNow().cores;
        std::printf("gauge, %d interleaved rounds on %d cores (milliseconds)\n", rounds, cores);
        std::printf("  %-14s %8s %8s %8s\n", "", "median", "min", "max");
        for (const Contender& contender : contenders) {
            auto [low, high] =
                std::minmax_element(contender.milliseconds.begin(), contender.milliseconds.end());
            std::printf("  %-14s %8.3f %8.3f %8.3f\n", contender.name,
                        median(contender.milliseconds), *low, *high);
        }
        auto contender = [&contenders](std::string_view name) -> const Contender& {
            return *std::find_if(contenders.begin(), contenders.end(),
                                 [name](const Contender& c) { return c.name == name; });
        };
        std::printf("\n  ratios, round by round, by the cores the rest of the machine left free\n");
        for (const char* other : {"plain-at-once", "shell", "one-by-one", "limit"})
            printRatios(contenders[0], contender(other), free);

        const Goal goals[] = {{"shell", "the shell", 0.30},
                              {"plain-at-once", "the same programs' plain start", 1.10}};
        // Too few free cores in every round leaves the goals unjudged; their figures are those of
        // all rounds then.
        std::vector<std::size_t> judged = judgedRounds(free), counted = judged;
        if (judged.empty())
            for (std::size_t round = 0; round < free.size(); ++round)
                counted.push_back(round);
        std::vector<double> countedFree;
        for (std::size_t round : counted)
            countedFree.push_back(free[round]);
        std::printf(
            "\n  goals: the sampling at most so many times its baseline, on %zu of %d rounds"
            " (medians; %d of %d cores free)\n",
            counted.size(), rounds, static_cast<int>(median(countedFree)), cores);
        if (judged.empty())
            std::printf("  not judged: no round had the %d free cores a judgement needs\n",
                        judgedFrom);
        std::printf("  %-34s %11s  %11s\n", "", "sampling", "baseline");
        int missed = 0;
        for (const Goal& goal : goals)
            missed +=
                printGoal(contenders[0], contender(goal.against), goal, counted, !judged.empty());
        return missed ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orlet-bench-gauge: %s\n", error.what());
        return 2;
    }
}
