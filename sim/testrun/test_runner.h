#pragma once

// Runs test cases at once, each script in an `orlet-sim run` process of its own, on its own
// temporary device, in a process group of its own: a run that outlives its time is asked to stop
// (SIGTERM to its group), then ended (SIGKILL), its device's processes with it, and counts as
// failed. Results come back in the order of the cases, each reported as soon as it and every case
// before it have ended.

#include "sim/testrun/test_plan.h"

#include <functional>
#include <string>
#include <vector>

namespace sim {

struct TestRunOptions {
    std::string program; // orlet-sim, run as `PROGRAM run … FILE`
    int jobs = 1;
    double timeoutSeconds = 120;
    bool updatePictures = false;
    bool confined = true;
    bool strict = false;
    // Each run draws its last screen to a file of the run's folder, for a contact sheet.
    bool keepLastScreens = false;
};

struct TestResult {
    TestCase testCase;
    bool passed = false;
    bool timedOut = false;
    int status = 0; // the exit status, or 128+N for a run ended by signal N
    double seconds = 0;
    // Where it failed: the first "FILE:N: message" line it wrote, or what ended it.
    std::string failure;
    std::string output;     // its standard output
    std::string errors;     // its standard error
    std::string lastScreen; // the PNG of its last screen, empty when there is none
};

// The free cores: those this process may run on.
int freeCores();

class TestRun final {
public:
    // A temporary folder for the runs' files, removed with the object.
    explicit TestRun(TestRunOptions options);
    ~TestRun();
    TestRun(const TestRun&) = delete;
    TestRun& operator=(const TestRun&) = delete;

    // Runs every case, at most `jobs` at once, calling `reported` with each result in the cases'
    // order. A signal that asks orlet-sim to stop (sim/stop_request.h) stops every run and raises
    // Stopped.
    std::vector<TestResult> run(const std::vector<TestCase>& cases,
                                const std::function<void(const TestResult&)>& reported);

private:
    TestRunOptions options_;
    std::string folder_;
};

} // namespace sim
