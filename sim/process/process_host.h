#pragma once

// One simulated process, the body of `orlet-process`: on the device's "start" it sets up the
// platform for the device's profile, routes its postings to the device and injects the plug-ins;
// then it serves the device's requests (see sim/ipc/protocol.h) until told to exit.

#include "sim/ipc/channel.h"
#include "sim/ipc/protocol.h"
#include "sim/process/injector.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sim {

class ProcessHost final {
public:
    ProcessHost(std::string bundleIdentifier, std::string deviceRoot, int ipcFd);

    // The plug-ins the process may load (all unless told).
    void setLoadPolicy(LoadPolicy policy) { policy_ = std::move(policy); }
    // Serves until the device asks the process to exit or goes away; answers the exit status.
    int serve();

private:
    using Handler = nlohmann::json (ProcessHost::*)(const nlohmann::json& request);

    protocol::Reply handle(const nlohmann::json& request);
    nlohmann::json start(const nlohmann::json& request);
    nlohmann::json deliver(const nlohmann::json& request);
    nlohmann::json run(const nlohmann::json& request);
    nlohmann::json inspect(const nlohmann::json& request);
    nlohmann::json control(const nlohmann::json& request);
    nlohmann::json touch(const nlohmann::json& request);
    nlohmann::json exit(const nlohmann::json& request);

    std::string bundleIdentifier_;
    std::string deviceRoot_;
    Channel channel_;
    std::vector<nlohmann::json> outgoing_;
    std::vector<nlohmann::json> outgoingMessages_;
    LoadPolicy policy_;
    bool started_ = false;
    bool exiting_ = false;
};

} // namespace sim
