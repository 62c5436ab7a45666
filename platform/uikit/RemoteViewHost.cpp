#include "platform/uikit/RemoteViewHost.h"

#include "platform/foundation/service_messages.h"

namespace {

struct HostState {
    bool active = false;
    bool answered = false;
    std::string service;
    std::string controllerClass;
    std::optional<double> height;
    std::function<void()> dismissed;
    std::function<void(std::optional<double>)> presented;
};

HostState& state() {
    static HostState current;
    return current;
}

// An answer for another service, or for a view already pushed away, changes nothing.
bool isAnswerToTheViewAskedFor(const platform::ServiceMessage& message) {
    const HostState& host = state();
    return host.active && !host.answered && message.from == host.service &&
           message.body.objectForKey("controller").textOr("") == host.controllerClass;
}

void onPresented(const platform::ServiceMessage& message) {
    if (!isAnswerToTheViewAskedFor(message)) return;
    HostState& host = state();
    host.answered = true;
    foundation::Value height = message.body.objectForKey("height");
    if (height.isNumber()) host.height = height.doubleValue();
    if (host.presented) host.presented(host.height);
}

void onDismissed(const platform::ServiceMessage& message) {
    HostState& host = state();
    if (!host.active || message.from != host.service) return;
    host.active = false;
    host.height.reset();
    if (host.dismissed) host.dismissed();
}

} // namespace

void RemoteViewHost::request(const std::string& service, const std::string& className,
                             const RemoteViewService::Placement& placement) {
    HostState& host = state();
    host.active = true;
    host.answered = false;
    host.service = service;
    host.controllerClass = className;
    host.height.reset();
    foundation::Dictionary body = RemoteViewService::placementBody(placement);
    body.emplace("controller", foundation::Value(className));
    platform::ServiceMessages::shared().send(service, "RemoteView.present",
                                             foundation::Value(body));
}

void RemoteViewHost::place(const RemoteViewService::Placement& placement) {
    if (!state().active) return;
    platform::ServiceMessages::shared().send(
        state().service, "RemoteView.place",
        foundation::Value(RemoteViewService::placementBody(placement)));
}

void RemoteViewHost::dismiss() {
    HostState& host = state();
    if (!host.active) return;
    host.active = false;
    host.height.reset();
    platform::ServiceMessages::shared().send(host.service, "RemoteView.dismiss");
}

bool RemoteViewHost::active() {
    return state().active;
}

const std::string& RemoteViewHost::service() {
    return state().service;
}

const std::string& RemoteViewHost::controllerClass() {
    return state().controllerClass;
}

std::optional<double> RemoteViewHost::height() {
    return state().height;
}

void RemoteViewHost::setDismissedHandler(std::function<void()> handler) {
    state().dismissed = std::move(handler);
}

void RemoteViewHost::setPresentedHandler(std::function<void(std::optional<double>)> handler) {
    state().presented = std::move(handler);
}

void RemoteViewHost::reset() {
    state() = HostState{};
    platform::ServiceMessages::shared().setHandler("RemoteView.presented", &onPresented);
    platform::ServiceMessages::shared().setHandler("RemoteView.dismissed", &onDismissed);
}
