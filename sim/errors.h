#pragma once

// What can stop a device script, and the exit status each gives.
//
// The device's libraries raise their own kinds of Refusal (a package the device cannot take, a
// request out of place); the script's edge turns each into a bad line with the same message.

#include <stdexcept>

namespace sim {

// A line the device cannot take: an unknown command, a bad argument, a command out of place.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a library of the device will not do as asked: the asker's mistake, not the device's.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An `expect` whose query did not answer as stated; the message says what was found.
class ExpectationFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The device itself failed: a process died, stopped answering, or raised an exception.
class DeviceFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum ExitStatus : int {
    ExitSuccess = 0,
    ExitExpectationFailed = 1,
    ExitBadScript = 2,
    ExitDeviceFailed = 3,
};

} // namespace sim
