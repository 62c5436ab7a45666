#pragma once

// What `orlet-sim test` says of its runs: a line a run and a summary, TAP, and a JUnit report, the
// form CI systems read (one test case a run, with the failure's message and the run's standard
// error).

#include "sim/testrun/test_runner.h"

#include <string>
#include <vector>

namespace sim {

// "ok   tour/tour.sim  0.42 s", or "FAIL x.sim  0.10 s  x.sim:3: expect failed: …".
std::string resultLine(const TestResult& result);
// "N passed, N failed".
std::string summaryLine(const std::vector<TestResult>& results);

// A TAP version 13 stream: its plan, then a point a run (a failure's line and standard error in
// its YAML block).
std::string tapPlan(std::size_t count);
std::string tapPoint(std::size_t number, const TestResult& result);

// The JUnit XML report of the runs, taking `seconds` in all.
std::string junitReport(const std::vector<TestResult>& results, double seconds);

// Text made fit for XML 1.0 character data and attribute values: markup characters as
// references, bytes that are no UTF-8 and characters XML cannot hold as U+FFFD, line ends kept
// (as references in an attribute, where a reader would turn them into blanks).
std::string xmlText(const std::string& text, bool attribute);

} // namespace sim
