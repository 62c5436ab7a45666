/*
 * Makes a view controller by class name, shows it in a window of its own and takes it down again.
 * Messages from the host are unpacked and passed to the public functions, which work on one
 * process-wide ServiceState. Presenting removes the earlier view, builds and sizes the new one and
 * arranges its window; placing only arranges again. The host's name is kept beside the view, so
 * that a controller ending itself can be reported to the process that asked for it.
 */
#include "platform/uikit/RemoteViewService.h"

#include "platform/foundation/service_messages.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <cmath>
#include <utility>

using objc::Id;

namespace {

// A null controller means that nothing is shown; the functions here test it rather than the
// window.
struct Shown {
    std::shared_ptr<UIViewController> controller;
    std::shared_ptr<UIWindow> window;
    std::string host;
    double height = 0;
};

struct ServiceState {
    Shown shown;
    // Goes up with each controller made and is not lowered when one is taken down.
    int instances = 0;
};

ServiceState& serviceState() {
    static ServiceState current;
    return current;
}

// The window holds the root view with its top left corner at the placement's origin, turned
// with the interface.
void arrange(Shown& shown, const RemoteViewService::Placement& placement) {
    const double w = placement.width, h = shown.height;
    CGAffineTransform turn = CGAffineTransformMakeRotation(placement.angle);
    // In UIKit a frame is only meaningful under the identity transform, so an earlier turn is
    // undone before the size is set.
    shown.window->setTransform(CGAffineTransformIdentity);
    shown.window->setFrame(CGRectMake(0, 0, w, h));
    shown.window->setTransform(turn);
    // A view turns about its centre, so the centre goes half the size, turned, away from the
    // wanted corner. With origin (320, 0), width 568, height 100 and an angle of pi / 2, half is
    // (284, 50), which turns into (-50, 284), and the centre is (270, 284).
    CGPoint half = CGPointApplyAffineTransform(CGPointMake(w / 2, h / 2), turn);
    shown.window->setCenter(CGPointMake(placement.origin.x + half.x, placement.origin.y + half.y));
    std::shared_ptr<UIView> root = shown.controller->view();
    root->setFrame(CGRectMake(0, 0, w, h));
    root->setNeedsLayout();
    root->layoutIfNeeded();
}

// Takes the shown view down: `viewWillDisappear:` first, then the window goes.
Shown takeDown() {
    // The state is emptied before the controller is told, so a dismissal it asks for inside
    // `viewWillDisappear:` finds nothing shown and returns. The local value keeps controller and
    // window alive meanwhile.
    Shown shown = std::exchange(serviceState().shown, {});
    if (!shown.controller) return shown;
    objc::msgSend<void>(Id(shown.controller), "viewWillDisappear:", objc::BOOL{objc::YES});
    shown.window->setHidden(true);
    return shown;
}

void onPresent(const platform::ServiceMessage& message) {
    std::string className = message.body.objectForKey("controller").textOr("");
    std::optional<double> height =
        RemoteViewService::present(className, RemoteViewService::placementFrom(message.body));
    // Stored after presenting, because present takes the old view down and clears the host's name
    // with it.
    serviceState().shown.host = message.from;
    foundation::Dictionary answer{{"controller", foundation::Value(className)}};
    // A height of 0 is still sent; only an empty optional leaves the key out.
    if (height) answer.emplace("height", foundation::Value(*height));
    platform::ServiceMessages::shared().send(message.from, "RemoteView.presented",
                                             foundation::Value(answer));
}

void onPlace(const platform::ServiceMessage& message) {
    RemoteViewService::place(RemoteViewService::placementFrom(message.body));
}

void onDismiss(const platform::ServiceMessage&) {
    RemoteViewService::dismiss();
}

} // namespace

std::optional<double> RemoteViewService::present(const std::string& className,
                                                 const Placement& placement) {
    // Done before the class is looked up, so a request for an unknown class still removes the
    // earlier view and leaves nothing shown.
    takeDown();
    objc::Class cls = objc::objc_getClass(className);
    objc::Class base = objc::objc_getClass(UIViewController::className);
    if (!cls || !base || !cls->isSubclassOf(base)) return std::nullopt;
    // An Objective-C `init` may answer nil or another object, so from here on its result is used,
    // not the instance it was sent to.
    Id made = objc::msgSend<Id>(cls->createInstance(), "init");
    auto controller = made.as<UIViewController>();
    if (!controller) return std::nullopt;
    ++serviceState().instances;
    Shown& shown = serviceState().shown;
    shown.controller = controller;
    shown.height = objc::msgSend<double>(made, "preferredContentHeight");
    shown.window = makeView<UIWindow>();
    std::shared_ptr<UIView> root = controller->loadViewIfNeeded();
    // Sized before `viewDidLoad` is sent, so the controller's code there already sees the host's
    // width and its own preferred height.
    root->setFrame(CGRectMake(0, 0, placement.width, shown.height));
    objc::msgSend<void>(made, "viewDidLoad");
    shown.window->addSubview(root);
    arrange(shown, placement);
    // The window is revealed last, once its place and the root view's layout are settled.
    shown.window->setHidden(false);
    return shown.height;
}

void RemoteViewService::place(const Placement& placement) {
    if (serviceState().shown.controller) arrange(serviceState().shown, placement);
}

void RemoteViewService::dismiss() {
    takeDown();
}

void RemoteViewService::dismissedByController(const Id& controller) {
    // Only the controller shown now can end the view; a late call from an earlier one changes
    // nothing.
    if (!controller || Id(serviceState().shown.controller) != controller) return;
    Shown shown = takeDown();
    // The name comes from the returned value, as the state is already empty. It is itself empty
    // when present was called directly, and then no message is sent.
    if (!shown.host.empty())
        platform::ServiceMessages::shared().send(shown.host, "RemoteView.dismissed");
}

Id RemoteViewService::controller() {
    return serviceState().shown.controller;
}

std::shared_ptr<UIWindow> RemoteViewService::window() {
    return serviceState().shown.window;
}

int RemoteViewService::instances() {
    return serviceState().instances;
}

void RemoteViewService::reset() {
    // Drops a shown view without sending `viewWillDisappear:` and sets the count of instances back
    // to 0.
    serviceState() = ServiceState{};
    auto& messages = platform::ServiceMessages::shared();
    messages.setHandler("RemoteView.present", &onPresent);
    messages.setHandler("RemoteView.place", &onPlace);
    messages.setHandler("RemoteView.dismiss", &onDismiss);
}

// Reads the keys that placementBody writes, so the two have to change together; other keys, such
// as "controller", are ignored.
RemoteViewService::Placement RemoteViewService::placementFrom(const foundation::Value& body) {
    Placement placement;
    placement.width = body.objectForKey("width").doubleValue();
    placement.origin =
        CGPointMake(body.objectForKey("x").doubleValue(), body.objectForKey("y").doubleValue());
    placement.angle = body.objectForKey("angle").doubleValue();
    return placement;
}

foundation::Dictionary RemoteViewService::placementBody(const Placement& placement) {
    return {{"width", foundation::Value(placement.width)},
            {"x", foundation::Value(placement.origin.x)},
            {"y", foundation::Value(placement.origin.y)},
            {"angle", foundation::Value(placement.angle)}};
}
