/*
 * Feeds a script to the device line by line and turns the first failure into an exit status.
 * `runLines` reads and executes, while `run` adds the device's shutdown, so `shutDown` is called
 * even after a script that stopped early. Answers collect in `out_`, which is flushed before a
 * stopping error is written to `err_`.
 */
#include "sim/script_runner.h"

#include "sim/channel.h"
#include "sim/device.h"
#include "sim/errors.h"

#include <string>

namespace sim {

namespace {

// A bad line's message quotes the words it could not take; a word of a megabyte is cut, so that
// the message stays readable.
std::string shortened(std::string message) {
    constexpr std::size_t longest = 400;
    if (message.size() <= longest) return message;
    std::size_t cut = longest;
    // Bytes of the form 10xxxxxx continue a character. If a three-byte character fills bytes 399
    // to 401, byte 400 is a continuation, so the cut moves back to 399 and the whole character
    // counts among the bytes left out.
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 sequence
    std::size_t rest = message.size() - cut;
    message.resize(cut);
    return message + "… (" + std::to_string(rest) + " bytes more)";
}

} // namespace

ScriptRunner::ScriptRunner(Device& device, std::ostream& out, std::ostream& err)
    : device_(device), out_(out), err_(err) {}

int ScriptRunner::run(std::istream& script) {
    int status = runLines(script);
    try {
        device_.shutDown();
    } catch (const DeviceFailure& failure) {
        err_ << "orlet-sim: " << failure.what() << '\n';
        // The script's own failure is the more telling one, so a failed shutdown replaces only a
        // success.
        if (status == ExitSuccess) status = ExitDeviceFailed;
    }
    return status;
}

int ScriptRunner::runLines(std::istream& script) {
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        // The line just read is dropped, not executed. Signal 15 gives status 143.
        if (stopSignal_ && *stopSignal_) return 128 + *stopSignal_;
        auto stop = [&](const std::exception& error, int status) {
            out_.flush();
            std::string message = error.what();
            err_ << "line " << number << ": "
                 << (status == ExitBadScript ? shortened(message) : message) << '\n';
            return status;
        };
        try {
            if (std::optional<nlohmann::json> answer = device_.execute(line))
                out_ << dumpLine(*answer) << '\n';
        } catch (const ScriptError& error) {
            // The two specific errors must be caught before `std::exception`, their base, or they
            // would be reported as device failures.
            return stop(error, ExitBadScript);
        } catch (const ExpectationFailed& failure) {
            return stop(failure, ExitExpectationFailed);
        } catch (const std::exception& error) {
            return stop(error, ExitDeviceFailed);
        }
    }
    out_.flush();
    // A signal that arrives during the last line finds no further pass of the loop to notice it.
    if (stopSignal_ && *stopSignal_) return 128 + *stopSignal_;
    if (script.bad()) {
        err_ << "orlet-sim: the script could not be read to its end\n";
        return ExitBadScript;
    }
    return ExitSuccess;
}

} // namespace sim
