#pragma once

// FrontBoard's system service: `[FBSSystemService sharedService]` takes actions for the system,
// of which the one the device knows is `[SBSRelaunchAction actionWithReason:options:targetURL:]`:
// SpringBoard is restarted (a respring), its plug-ins injected afresh. The request goes to the
// device's process manager, which restarts SpringBoard once this process's work is done.

#include "platform/runtime/objc.h"

namespace frameworks {

// Where a relaunch request goes: the device, not a process of its own.
inline constexpr const char* kProcessManager = "com.apple.backboardd";
inline constexpr const char* kRelaunchMessage = "relaunch";
// SpringBoard's home button, with nothing of its own to put away: the app in front goes to the
// background, still running, and SpringBoard's home screen shows.
inline constexpr const char* kHomeMessage = "home";

void registerSystemServiceClasses();

} // namespace frameworks
