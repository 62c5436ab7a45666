#pragma once

// The user pulling SpringBoard's banner down, below iOS 10. A pulled-down banner stays on screen
// until the user pushes it away. When its bulletin carries a remote view action (action type 7,
// naming a remote service and a view controller class), SpringBoard asks that service's process
// for the controller and shows it under the banner, across the interface's width (see
// RemoteViewHost.h). The panel goes with the banner, however the banner goes; when the controller
// dismisses itself, the banner goes too.

#include <optional>
#include <string>

namespace frameworks {

class BannerPullDown final {
public:
    // The height of the banner strip the panel hangs under.
    static constexpr double bannerHeight = 64;
    static constexpr long remoteViewActionType = 7;

    // Pulls the banner on screen down; answers false, changing nothing, when there is none (or it
    // is on its way out).
    static bool pullDown();
    // Whether the banner on screen is pulled down.
    static bool pulledDown();
    // The height of the panel under the banner once its service has shown it; none otherwise.
    static std::optional<double> panelHeight();

    // Sets up the host's handlers for a fresh SpringBoard.
    static void reset();
};

} // namespace frameworks
