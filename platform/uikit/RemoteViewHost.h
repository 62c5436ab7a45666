#pragma once

// The host side of a remote view (see RemoteViewService.h): SpringBoard asks a service's process
// for a view controller to show in the room it leaves on the screen, under a pulled-down banner.
// One remote view at a time; asking again, or pushing it away, ends the one before. The view spans
// the interface's width with its top edge `top` points below the interface's top, and follows the
// interface when it turns. The service's answer and its own dismissal arrive as messages, on the
// main queue.

#include "platform/uikit/RemoteViewService.h"

#include <functional>
#include <optional>
#include <string>

class RemoteViewHost final {
public:
    // Asks `service` to show a new `className` controller.
    static void request(const std::string& service, const std::string& className, double top);
    // The interface turned (the device's rotation): the view gets its new width and place.
    static void interfaceTurned();
    // Where a view `top` points below the interface's top sits on the screen now.
    static RemoteViewService::Placement placementAt(double top);
    // Pushes the view away; the service takes it down.
    static void dismiss();

    // Whether a view has been asked for and not gone since.
    static bool active();
    static const std::string& service();
    static const std::string& controllerClass();
    // The view's height once the service has shown it; none before, or when it had no such class.
    static std::optional<double> height();

    // Called when the service's controller dismissed itself (the view is gone then).
    static void setDismissedHandler(std::function<void()> handler);
    // Called when the service has answered, with the height it shows (none: nothing shown).
    static void setPresentedHandler(std::function<void(std::optional<double>)> handler);

    // Registers the handlers of the service's messages; forgets any view.
    static void reset();
};
