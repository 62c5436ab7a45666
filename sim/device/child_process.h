#pragma once

// The device's side of one simulated process: an `orlet-process` started on a socket pair,
// answered request by request, and ended and reaped when the device is done with it.

#include "sim/ipc/channel.h"
#include "sim/ipc/protocol.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

class ChildProcess final {
public:
    // Starts `program` as the process of `bundleIdentifier` on the device at `deviceRoot`, with
    // `confinement` its options of confinement (`--confine`, `--read PATH`…); raises
    // DeviceFailure when it cannot.
    ChildProcess(const std::string& program, std::string bundleIdentifier,
                 const std::string& deviceRoot, const std::vector<std::string>& confinement);
    // Ends the process if it still runs, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    const std::string& bundleIdentifier() const { return bundleIdentifier_; }
    pid_t pid() const { return pid_; }
    bool running() const { return !reaped_; }

    // Sends `request` and waits for the reply. Raises DeviceFailure when the process died, did not
    // answer in time or answered something that is no reply; the process is reaped then.
    protocol::Reply request(const nlohmann::json& request);

    // Asks the process to exit and reaps it; answers how it ended when that was not a clean exit,
    // otherwise an empty text.
    std::string stop();

private:
    struct SocketPair {
        int deviceEnd;
        int childEnd;
    };
    ChildProcess(SocketPair sockets, const std::string& program, std::string bundleIdentifier,
                 const std::string& deviceRoot, const std::vector<std::string>& confinement);
    static SocketPair openSocketPair();

    [[noreturn]] void fail(const std::string& what);
    // Waits for the process to end; answers how it ended ("" for status 0).
    std::string reap();

    std::string bundleIdentifier_;
    pid_t pid_ = -1;
    Channel channel_;
    bool reaped_ = false;
};

} // namespace sim
