#include "sim/script_runner.h"

#include "sim/channel.h"
#include "sim/device.h"
#include "sim/errors.h"

#include <string>

namespace sim {

ScriptRunner::ScriptRunner(Device& device, std::ostream& out, std::ostream& err)
    : device_(device), out_(out), err_(err) {}

int ScriptRunner::run(std::istream& script) {
    int status = runLines(script);
    try {
        device_.shutDown();
    } catch (const DeviceFailure& failure) {
        err_ << "orlet-sim: " << failure.what() << '\n';
        if (status == ExitSuccess) status = ExitDeviceFailed;
    }
    return status;
}

int ScriptRunner::runLines(std::istream& script) {
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        if (stopSignal_ && *stopSignal_) return 128 + *stopSignal_;
        auto stop = [&](const std::exception& error, int status) {
            out_.flush();
            err_ << "line " << number << ": " << error.what() << '\n';
            return status;
        };
        try {
            if (std::optional<nlohmann::json> answer = device_.execute(line))
                out_ << dumpLine(*answer) << '\n';
        } catch (const ScriptError& error) {
            return stop(error, ExitBadScript);
        } catch (const ExpectationFailed& failure) {
            return stop(failure, ExitExpectationFailed);
        } catch (const std::exception& error) {
            return stop(error, ExitDeviceFailed);
        }
    }
    out_.flush();
    if (stopSignal_ && *stopSignal_) return 128 + *stopSignal_;
    return ExitSuccess;
}

} // namespace sim
