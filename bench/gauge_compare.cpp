// orlet-bench-gauge: the gauge sampling side by side with its baselines, each run in turn, round
// after round, so that a change in the machine's load touches every contender alike. Prints the
// median and the range of each, and the sampling's ratio to each with the goal it must meet.
//
//   sampling     Orlet's sampleBatteryGauge: 21 programs in seven pipelines, started at once
//   one-by-one   the same seven readings one after another (getValue_forKey seven times)
//   shell        the same seven pipelines run by `/bin/sh -c`
//   floor        21 /bin/true in seven pipelines of three, one pipeline after another
//   limit        one registry run, its seven values picked out in this process

#include "bench/bench_device.h"
#include "platform/foundation/task.h"
#include "springboard/gauge.h"
#include "springboard/snapshot.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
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

// Three programs joined by two pipes, as the gauge reader joins them, read to the end.
void runPipeline(const std::vector<std::pair<std::string, std::vector<std::string>>>& programs) {
    std::vector<std::shared_ptr<foundation::NSTask>> tasks;
    std::shared_ptr<foundation::NSPipe> previous;
    for (const auto& [path, arguments] : programs) {
        auto task = foundation::NSTask::new_();
        task->setLaunchPath(path);
        task->setArguments(arguments);
        if (previous) task->setStandardInput(previous);
        previous = foundation::NSPipe::new_();
        task->setStandardOutput(previous);
        task->launch();
        tasks.push_back(task);
    }
    previous->fileHandleForReading()->readDataToEndOfFile();
}

void runFloor() {
    for (int pipeline = 0; pipeline < 7; ++pipeline)
        runPipeline({{"/bin/true", {}}, {"/bin/true", {}}, {"/bin/true", {}}});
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
    std::vector<double> milliseconds;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times Orlet's gauge sampling side by side with its baselines, interleaved."};
    int rounds = 100;
    app.add_option("--rounds", rounds, "rounds, each running every contender once")
        ->check(CLI::PositiveNumber);
    std::string only;
    app.add_option("--only", only, "run just this contender, untimed, for a profiler to watch")
        ->check(CLI::IsMember({"sampling", "one-by-one", "shell", "floor", "limit"}));
    CLI11_PARSE(app, argc, argv);

    try {
        bench::BenchDevice device;
        device.boot();
        std::string script = shellScript(device.root().string());
        std::vector<Contender> contenders = {
            {"sampling", [] { sampleBatteryGauge(); }, {}},
            {"one-by-one",
             [] {
                 for (const char* key : properties)
                     getValue_forKey(key);
             },
             {}},
            {"shell", [&script] { runShell(script); }, {}},
            {"floor", runFloor, {}},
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
        for (int round = 0; round < rounds; ++round) {
            // Each round starts with the next contender, so none always runs after the same one.
            for (std::size_t k = 0; k < contenders.size(); ++k) {
                Contender& contender = contenders[(round + k) % contenders.size()];
                auto start = std::chrono::steady_clock::now();
                contender.run();
                std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - start;
                contender.milliseconds.push_back(took.count());
            }
        }

        std::printf("gauge, %d interleaved rounds (milliseconds)\n", rounds);
        std::printf("  %-11s %8s %8s %8s\n", "", "median", "min", "max");
        for (const Contender& contender : contenders) {
            auto [low, high] =
                std::minmax_element(contender.milliseconds.begin(), contender.milliseconds.end());
            std::printf("  %-11s %8.3f %8.3f %8.3f\n", contender.name,
                        median(contender.milliseconds), *low, *high);
        }
        double sampling = median(contenders[0].milliseconds);
        struct Goal {
            std::size_t against;
            std::optional<double> atMost;
        };
        const Goal goals[] = {{1, std::nullopt}, {2, 0.35}, {3, 1.0}, {4, std::nullopt}};
        int missed = 0;
        for (const Goal& goal : goals) {
            double ratio = sampling / median(contenders[goal.against].milliseconds);
            std::printf("  sampling / %-11s %6.2fx", contenders[goal.against].name, ratio);
            if (goal.atMost) {
                bool met = ratio <= *goal.atMost;
                missed += !met;
                std::printf("   goal <= %.2fx  %s", *goal.atMost, met ? "met" : "MISSED");
            }
            std::printf("\n");
        }
        return missed ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orlet-bench-gauge: %s\n", error.what());
        return 2;
    }
}
