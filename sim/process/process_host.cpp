#include "sim/process/process_host.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/replace_file.h"
#include "platform/platform.h"
#include "sim/ipc/profiles.h"
#include "sim/ipc/requests.h"
#include "sim/process/injector.h"
#include "sim/process/process_controls.h"
#include "sim/process/touch_controls.h"
#include "sim/process/view_tree.h"

#include <map>
#include <stdexcept>

namespace sim {
namespace {

platform::Profile readProfile(const std::string& deviceRoot) {
    std::string path = deviceRoot + "/.device/profile.json";
    std::optional<std::string> text = platform::readFileAtName(path, platform::kLargestStateFile);
    if (!text) throw std::runtime_error("the device has no profile at " + path);
    try {
        return profileFromJson(nlohmann::json::parse(*text));
    } catch (const nlohmann::json::parse_error& error) {
        throw std::runtime_error("the device profile is no JSON: " + std::string(error.what()));
    }
}

} // namespace

ProcessHost::ProcessHost(std::string bundleIdentifier, std::string deviceRoot, int ipcFd)
    : bundleIdentifier_(std::move(bundleIdentifier)), deviceRoot_(std::move(deviceRoot)),
      channel_(ipcFd) {}

int ProcessHost::serve() {
    while (!exiting_) {
        std::optional<nlohmann::json> request;
        // A request that cannot be read still gets a reply, so the device is not left waiting, and
        // the loop goes on to the next one.
        try {
            request = channel_.receive();
        } catch (const std::exception& error) {
            protocol::Reply reply;
            reply.ok = false;
            reply.error = error.what();
            channel_.send(protocol::encodeReply(reply));
            continue;
        }
        if (!request) return 0; // the device went away
        // The reply to an exit request leaves before the loop tests exiting_ again, so the device
        // gets its answer.
        if (!channel_.send(protocol::encodeReply(handle(*request)))) return 0;
    }
    return 0;
}

protocol::Reply ProcessHost::handle(const nlohmann::json& request) {
    static const std::map<std::string, Handler> handlers = {
        {protocol::opStart, &ProcessHost::start},     {protocol::opDeliver, &ProcessHost::deliver},
        {protocol::opRun, &ProcessHost::run},         {protocol::opInspect, &ProcessHost::inspect},
        {protocol::opControl, &ProcessHost::control}, {protocol::opExit, &ProcessHost::exit},
        {protocol::opTouch, &ProcessHost::touch},
    };
    protocol::Reply reply;
    try {
        std::string op = request.at("op").get<std::string>();
        auto handler = handlers.find(op);
        if (handler == handlers.end()) throw std::runtime_error("no request " + op);
        if (op != protocol::opStart && op != protocol::opExit && !started_)
            throw std::runtime_error("the process has not started");
        if (started_ && request.contains("now"))
            platform::MainQueue::shared().setNow(request.at("now").get<std::int64_t>());
        reply.result = (this->*handler->second)(request);
    } catch (const requests::Refused& refusal) {
        reply.ok = false;
        reply.refused = true;
        reply.error = refusal.what();
    } catch (const objc::NSException& exception) {
        reply.ok = false;
        reply.error = "uncaught exception " + exception.name() + ": " + exception.reason();
    } catch (const std::exception& error) {
        reply.ok = false;
        reply.error = error.what();
    }
    reply.postings = std::move(outgoing_);
    outgoing_.clear();
    reply.messages = std::move(outgoingMessages_);
    outgoingMessages_.clear();
    if (started_) {
        reply.log = platform::Log::shared().take();
        reply.nextDue = platform::MainQueue::shared().nextDue();
    }
    return reply;
}

nlohmann::json ProcessHost::start(const nlohmann::json& request) {
    if (started_) throw std::runtime_error("the process has already started");
    platform::setUp(readProfile(deviceRoot_), deviceRoot_, bundleIdentifier_);
    if (policy_.only) {
        platform::Environment::current().onlyCode = policy_.code;
        platform::Environment::current().onlyCodeWhy = policy_.why;
    }
    platform::NotificationHub::shared().router = [this](const platform::Posting& posting) {
        outgoing_.push_back(protocol::encodePosting(posting));
    };
    platform::ServiceMessages::shared().router = [this](const platform::ServiceMessage& message) {
        outgoingMessages_.push_back(protocol::encodeMessage(message));
    };
    platform::MainQueue::shared().setNow(request.value("now", std::int64_t{0}));
    started_ = true;
    std::string folder =
        platform::Environment::current().hostPath("/Library/MobileSubstrate/DynamicLibraries");
    Injection injection = injectPlugins(folder, bundleIdentifier_, policy_);
    nlohmann::json skipped = nlohmann::json::array();
    for (const SkippedPlugin& plugin : injection.skipped)
        skipped.push_back({{"plugin", plugin.plugin}, {"reason", plugin.reason}});
    return {{"plugins", injection.plugins}, {"skipped", skipped}};
}

nlohmann::json ProcessHost::deliver(const nlohmann::json& request) {
    // Postings go before messages, and a missing key counts as an empty list. An exception on one
    // item ends the request and leaves the later ones undelivered.
    for (const nlohmann::json& posting : request.value("postings", nlohmann::json::array()))
        platform::NotificationHub::shared().deliver(protocol::decodePosting(posting));
    for (const nlohmann::json& message : request.value("messages", nlohmann::json::array()))
        platform::ServiceMessages::shared().deliver(protocol::decodeMessage(message));
    return nullptr;
}

nlohmann::json ProcessHost::run(const nlohmann::json&) {
    platform::MainQueue::shared().runDue();
    return nullptr;
}

nlohmann::json ProcessHost::inspect(const nlohmann::json& request) {
    requests::Query query = requests::decodeQuery(request);
    if (const auto* view = std::get_if<requests::ViewQuery>(&query))
        return viewQuery(view->identifier);
    if (const auto* hit = std::get_if<requests::HitQuery>(&query)) {
        requireOnScreen(hit->point);
        return hitQuery({hit->point.x, hit->point.y});
    }
    const std::string& what = std::get<requests::Inspect>(query).what;
    const ProcessInspection* inspection = findProcessInspection(what);
    if (!inspection) throw std::runtime_error("no inspection " + what);
    return inspection->inspect();
}

nlohmann::json ProcessHost::control(const nlohmann::json& request) {
    std::string name = request.at("name").get<std::string>();
    const ProcessControl* control = findProcessControl(name);
    if (!control) throw std::runtime_error("no control " + name);
    // Falls back to an empty object because controls call contains() and value() on it, and
    // value() raises on null.
    return control->run(request.value("arguments", nlohmann::json::object()));
}

nlohmann::json ProcessHost::touch(const nlohmann::json& request) {
    return sim::touch(requests::decodeTouch(request));
}

nlohmann::json ProcessHost::exit(const nlohmann::json&) {
    exiting_ = true;
    return nullptr;
}

} // namespace sim
