#pragma once

// The service side of a remote view: another process (SpringBoard, under a pulled-down banner)
// shows a view controller that lives in this one. The host asks for a controller by class name;
// the service makes it and shows its root view in a window of its own at the place on the screen
// the host gives, so that the screen, made of every process's windows, shows it where the host
// leaves room for it. One remote view at a time.
//
// Presenting sends, through the runtime: `init`; `preferredContentHeight`; `loadView`, with the
// root view then sized to the host's width × that height; `viewDidLoad`; a layout pass. A new
// width sizes the root view again and lays it out. Going away sends `viewWillDisappear:` first,
// whether the host pushes the view away or the controller dismisses itself (which the host is
// told of).
//
// Messages: the host sends "RemoteView.present" {"controller", PLACEMENT}, "RemoteView.place"
// {PLACEMENT} and "RemoteView.dismiss"; the service answers "RemoteView.presented"
// {"controller", "height"} (no "height" when this process has no such class: nothing is shown)
// and sends "RemoteView.dismissed" when the controller dismisses itself. A PLACEMENT is
// "width", "x", "y" (the screen point of the view's top left corner) and "angle" (the interface's
// rotation in radians).

#include "platform/foundation/value.h"
#include "platform/runtime/objc.h"
#include "platform/uikit/CGGeometry.h"

#include <memory>
#include <optional>
#include <string>

class UIWindow;

class RemoteViewService final {
public:
    struct Placement {
        double width = 0;
        CGPoint origin;   // on the screen
        double angle = 0; // the interface's rotation
    };

    // Makes the controller and shows it; answers its height, none when there is no such class
    // (or when it is no view controller). A view already shown goes first.
    static std::optional<double> present(const std::string& className, const Placement& placement);
    // A new width or place: the root view is sized again and laid out.
    static void place(const Placement& placement);
    // The host pushes the view away.
    static void dismiss();
    // `dismissWithContext:` of the shown controller: it goes, and the host is told.
    static void dismissedByController(const objc::Id& controller);

    // What is shown: none when nothing is.
    static objc::Id controller();
    static std::shared_ptr<UIWindow> window();
    // Controllers made in this process.
    static int instances();

    // Registers the handlers of the host's messages; forgets what was shown.
    static void reset();

    static Placement placementFrom(const foundation::Value& body);
    static foundation::Dictionary placementBody(const Placement& placement);
};
