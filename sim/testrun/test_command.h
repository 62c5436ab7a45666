#pragma once

// `orlet-sim test [FILE.sim|DIR]…`: runs the scripts at once, each on its own temporary device,
// prints a line a run and a summary (or TAP), and writes the JUnit report and the contact sheet
// asked for.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sim {

struct TestCommand {
    std::vector<std::string> inputs;
    std::optional<int> jobs; // none: the free cores
    double timeoutSeconds = 120;
    std::string profiles; // empty: each script's own; "all" or NAME,NAME…
    std::string shard;    // empty: every case; "K/N"
    std::string junit;    // the report's file, none when empty
    bool tap = false;
    std::string contactSheet; // the PNG file, none when empty
    bool updatePictures = false;
    bool confined = true;
    bool strict = false;
    std::string program; // orlet-sim itself
};

// Answers the exit status: 0 when every run passed, 1 when one failed, 2 for a command that
// cannot run (said on `err` before anything runs), 128+N when signal N stopped it.
int runTestCommand(const TestCommand& command, std::ostream& out, std::ostream& err);

} // namespace sim
