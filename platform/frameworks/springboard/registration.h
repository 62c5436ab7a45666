#pragma once

// The SpringBoard group's part of setting a process up: SpringBoard itself (its application
// object, the lock screen, its low-power alert), BulletinBoard, the banners and what they host
// (a pulled-down banner's remote view, the long look, ChatKit's inline reply), with nothing on
// screen.

#include "platform/foundation/environment.h"

namespace frameworks {

// SpringBoard's own: in SpringBoard alone, whose application object it makes.
void registerSpringBoardGroupClasses(const platform::Profile& profile);
// ChatKit, which the Messages app and its extensions link.
void registerMessagesClasses();
// Any process but SpringBoard: its application object, a plain UIApplication.
void startApplication();

} // namespace frameworks
