#pragma once

// Runs a device script a line at a time: each query's object goes to `out` on one line; what
// stops the script goes to `err` as "line N: message". The answer is the exit status (ExitStatus).

#include <csignal>
#include <istream>
#include <ostream>

namespace sim {

class Device;

class ScriptRunner final {
public:
    ScriptRunner(Device& device, std::ostream& out, std::ostream& err);

    // Runs the script, then shuts the device down.
    int run(std::istream& script);
    // Runs the script and leaves the device running.
    int runLines(std::istream& script);
    // A signal handler's record of a signal that asks the run to stop; checked before every line.
    // A stopped run answers 128 plus the signal's number.
    void stopWhenSignalled(const volatile std::sig_atomic_t* signal) { stopSignal_ = signal; }

private:
    Device& device_;
    std::ostream& out_;
    std::ostream& err_;
    const volatile std::sig_atomic_t* stopSignal_ = nullptr;
};

} // namespace sim
