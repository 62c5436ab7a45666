#pragma once

// Runs a device script a line at a time: each query's object goes to `out` on one line; what
// stops the script goes to `err` as "line N: message". The answer is the exit status (ExitStatus).

#include <istream>
#include <ostream>

namespace sim {

class Device;

class ScriptRunner final {
public:
    ScriptRunner(Device& device, std::ostream& out, std::ostream& err);

    // Runs the script, then shuts the device down.
    int run(std::istream& script);

private:
    int runLines(std::istream& script);

    Device& device_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace sim
