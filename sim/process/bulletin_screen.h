#pragma once

// SpringBoard's bulletins as the screen shows them: the banner at the top (iOS 9: the dark
// translucent strip over the status bar; iOS 10: the rounded card), Notification Centre pulled
// down, and the lock screen's list. Each is a window node the painter draws like any other, so a
// surface that hangs under the banner is one more child of its node.
//
// Drawing a bulletin asks it for its icon (`sectionIconImageWithFormat:`, through the runtime).

#include "sim/painter/screen.h"

namespace sim {

// Adds the windows of the bulletin surfaces now on screen to `screen.windows`, each at its level.
void addBulletinWindows(ScreenState& screen);

} // namespace sim
