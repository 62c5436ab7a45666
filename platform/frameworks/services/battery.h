#pragma once

// The device's battery as SpringBoard sees it: `SBUIController` (`sharedInstance`, `isOnAC`,
// `batteryCapacityAsPercentage` and, below 8.0, `curvedBatteryCapacityAsPercentage`) and the
// battery status dictionary that SpringBoard receives with every change.

#include "platform/foundation/environment.h"
#include "platform/foundation/value.h"
#include "platform/frameworks/services/battery_state.h"

namespace frameworks {

// The battery as this process sees it.
const BatteryState& batteryState();

// The dictionary SpringBoard receives: the charger entry's properties as values, or the entries
// of a status saved from a phone, as they were. Systems from 10.0 leave out the gauge's
// detailed figures, which software there reads from the registry.
foundation::Dictionary batteryStatus();

// Sets the battery and, in SpringBoard, sends `batteryStatusDidChange:` with the new status to
// the application object as a message through the runtime, so a replacement of it runs.
void applyBatteryState(const BatteryState& state);

// Registers SBUIController and starts the battery as the device's battery file has it (a full,
// idle battery with no figures when the device has none).
void registerBatteryClasses(const platform::Profile& profile);

} // namespace frameworks
