/*
 * Drives one remote view from the asking side by sending messages to a service and taking in its
 * answers. A request records what was asked for and sends the placement; the service's answer then
 * fills in the height, and a dismissal from either side ends the view. All of this shares one
 * process-wide HostState, whose active flag decides whether answers and turns still count. Answers
 * are heard only after reset has registered their handlers.
 */
#include "platform/uikit/RemoteViewHost.h"

#include "platform/foundation/service_messages.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

#include <numbers>

namespace {

// The two flags give the phase: active alone means asked for, both mean the service has answered,
// and without active there is no view, though service and controllerClass keep their last values.
struct HostState {
    bool active = false;
    bool answered = false;
    std::string service;
    std::string controllerClass;
    double top = 0;
    std::optional<double> height;
    std::function<void()> dismissed;
    std::function<void(std::optional<double>)> presented;
};

HostState& hostState() {
    static HostState current;
    return current;
}

// An answer for another service, or for a view already pushed away, changes nothing.
bool isAnswerToTheViewAskedFor(const platform::ServiceMessage& message) {
    const HostState& host = hostState();
    // The answered flag lets only the first matching answer through, so the presented handler runs
    // at most once per request.
    return host.active && !host.answered && message.from == host.service &&
           message.body.objectForKey("controller").textOr("") == host.controllerClass;
}

void onPresented(const platform::ServiceMessage& message) {
    if (!isAnswerToTheViewAskedFor(message)) return;
    HostState& host = hostState();
    host.answered = true;
    foundation::Value height = message.body.objectForKey("height");
    // Without a numeric height the optional stays empty, and the handler is called with none.
    if (height.isNumber()) host.height = height.doubleValue();
    if (host.presented) host.presented(host.height);
}

void onDismissed(const platform::ServiceMessage& message) {
    HostState& host = hostState();
    // A dismissal that arrives after the host's own dismiss finds active false and stops here.
    if (!host.active || message.from != host.service) return;
    // Cleared before the handler runs, so the handler sees no active view and can request another
    // without losing it on return.
    host.active = false;
    host.height.reset();
    if (host.dismissed) host.dismissed();
}

} // namespace

void RemoteViewHost::request(const std::string& service, const std::string& className, double top) {
    HostState& host = hostState();
    // All the state is written before the message goes out, so an answer can be matched whenever
    // it comes.
    host.top = top;
    host.active = true;
    host.answered = false;
    host.service = service;
    host.controllerClass = className;
    host.height.reset();
    foundation::Dictionary body = RemoteViewService::placementBody(placementAt(top));
    body.emplace("controller", foundation::Value(className));
    platform::ServiceMessages::shared().send(service, "RemoteView.present",
                                             foundation::Value(body));
}

void RemoteViewHost::interfaceTurned() {
    if (!hostState().active) return;
    // The distance from the request is used again; only the corner, width and angle follow the new
    // orientation.
    platform::ServiceMessages::shared().send(
        hostState().service, "RemoteView.place",
        foundation::Value(RemoteViewService::placementBody(placementAt(hostState().top))));
}

// The interface's top left corner on the screen, its turn and its width, by orientation; the view
// hangs from the interface's top edge.
RemoteViewService::Placement RemoteViewHost::placementAt(double top) {
    CGRect screen = UIScreen::mainScreen()->bounds();
    // The cases below take W and H as the sides of the unturned screen, so in landscape the
    // interface's width is H.
    const double W = screen.size.width, H = screen.size.height;
    RemoteViewService::Placement placement{W, CGPointMake(0, 0), 0};
    switch (UIApplication::activeInterfaceOrientation()) {
    case UIInterfaceOrientationPortraitUpsideDown:
        placement = {W, CGPointMake(W, H), std::numbers::pi};
        break;
    case UIInterfaceOrientationLandscapeRight:
        placement = {H, CGPointMake(W, 0), std::numbers::pi / 2};
        break;
    case UIInterfaceOrientationLandscapeLeft:
        placement = {H, CGPointMake(0, H), -std::numbers::pi / 2};
        break;
    // Portrait, unknown and any number outside the enum keep the unturned placement set above.
    default:
        break;
    }
    // The distance from the top has to be turned too. In landscape right on a 320 by 568 screen
    // with top 60, (0, 60) turns into (-60, 0), so the origin moves from (320, 0) to (260, 0) and
    // the width is 568.
    CGPoint below = CGPointApplyAffineTransform(CGPointMake(0, top),
                                                CGAffineTransformMakeRotation(placement.angle));
    placement.origin = CGPointMake(placement.origin.x + below.x, placement.origin.y + below.y);
    return placement;
}

void RemoteViewHost::dismiss() {
    HostState& host = hostState();
    if (!host.active) return;
    // The view counts as gone at once, without waiting for the service, and the dismissed handler
    // is not called: that one is for dismissals by the service.
    host.active = false;
    host.height.reset();
    platform::ServiceMessages::shared().send(host.service, "RemoteView.dismiss");
}

bool RemoteViewHost::active() {
    return hostState().active;
}

const std::string& RemoteViewHost::service() {
    return hostState().service;
}

const std::string& RemoteViewHost::controllerClass() {
    return hostState().controllerClass;
}

std::optional<double> RemoteViewHost::height() {
    return hostState().height;
}

void RemoteViewHost::setDismissedHandler(std::function<void()> handler) {
    hostState().dismissed = std::move(handler);
}

void RemoteViewHost::setPresentedHandler(std::function<void(std::optional<double>)> handler) {
    hostState().presented = std::move(handler);
}

void RemoteViewHost::reset() {
    // This drops the presented and dismissed handlers as well, so callers have to set theirs after
    // a reset.
    hostState() = HostState{};
    platform::ServiceMessages::shared().setHandler("RemoteView.presented", &onPresented);
    platform::ServiceMessages::shared().setHandler("RemoteView.dismissed", &onDismissed);
}
