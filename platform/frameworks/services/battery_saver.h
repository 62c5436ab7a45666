#pragma once

// Low Power Mode, as CoreDuet's `_CDBatterySaver` offers it (systems from 9.0):
//   + (id)batterySaver            the shared saver
//   - (int)getPowerMode           1 while Low Power Mode is on, 0 while it is off
//   - (BOOL)setMode:(int)mode     switches it; YES when the mode is one the saver knows (0 or 1)
// A change is announced to SpringBoard as `_batterySaverModeChanged:` with the new mode, sent as
// a message through the runtime, so that a replacement of it runs where the system would call it.

#include "platform/foundation/environment.h"

namespace frameworks {

// Where the device keeps Low Power Mode, as a device path: every process reads the same mode.
inline constexpr const char* kLowPowerModeDevicePath = "/.device/lowpower";

int lowPowerMode();
// What `setMode:` does; also the device's own switch (Settings, Control Centre). Setting the
// mode it already has announces nothing.
bool setLowPowerMode(int mode);

// `_CDBatterySaver` where the system has it; a process without a device folder starts with Low
// Power Mode off.
void registerBatterySaverClasses(const platform::Profile& profile);

} // namespace frameworks
