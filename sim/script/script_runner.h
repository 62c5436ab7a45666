#pragma once

// Runs a device script a line at a time: each query's object goes to `out` on one line; what
// stops the script goes to `err` as "FILE:N: message" ("line N: message" for a script without a
// file name). The answer is the exit status (ExitStatus). A byte-order mark before the first line
// is skipped.

#include <csignal>
#include <istream>
#include <ostream>
#include <string>

namespace sim {

class Device;

class ScriptRunner final {
public:
    ScriptRunner(Device& device, std::ostream& out, std::ostream& err);

    // Runs the script, then shuts the device down. A script that ran to its end without booting
    // the device, asking a query or laying out a kept device folder gets a warning; a
    // recording left on is written first.
    int run(std::istream& script);
    // Runs the script and leaves the device running.
    int runLines(std::istream& script);
    // A signal handler's record of a signal that asks the run to stop; checked before every line.
    // A stopped run answers 128 plus the signal's number.
    void stopWhenSignalled(const volatile std::sig_atomic_t* signal) { stopSignal_ = signal; }
    // With strict on, a script that ran well ends with status 1 (ExitExpectationFailed) when a
    // plug-in did not load, so that a tweak's CI sees it.
    void setStrict(bool strict) { strict_ = strict; }
    // The script's file as the user named it, to place errors in it.
    void setFileName(std::string name) { fileName_ = std::move(name); }
    // A named profile (sim/ipc/profiles.h) that takes the place of the script's own: the device
    // starts from it, and every `device` line's profile= names it (one is added where the line
    // names none).
    void setProfile(std::string name) { profile_ = std::move(name); }
    // Where the screen as the script left it is drawn at the end of `run`, whether the script
    // passed or not, when the device booted; a screen that cannot be drawn is skipped.
    void setLastScreen(std::string hostPath) { lastScreen_ = std::move(hostPath); }

private:
    Device& device_;
    std::ostream& out_;
    std::ostream& err_;
    const volatile std::sig_atomic_t* stopSignal_ = nullptr;
    std::string fileName_;
    std::string profile_;
    std::string lastScreen_;
    bool queried_ = false; // a line asked a query or an expectation
    bool strict_ = false;
};

} // namespace sim
