#pragma once

// The alert record: the keyed record that carries one alert's texts and flags to the alert window,
// which is built from one and refreshed with later ones.

#include "Foundation/value.h"
#include "springboard/snapshot.h"
#include "springboard/wording.h"

// A new record of eleven entries: "alertTitle", "alertMessage", "isCharging", "currentCapacity",
// "maxCapacity", "designCapacity", "temprature" (sic: the window reads that key), "cycleCount",
// "wearLevel", "darkMode" and "appsPerRow". The texts and the charger state are those of `wording`
// (the window's `titleA` and `messageA`), the figures those of `snapshot`, the one it was composed
// from; "appsPerRow" is the settings' `switchesPerPage`, and "darkMode" asks darkModeAlert now.
foundation::Value alertRecord(const BatterySnapshot& snapshot, const AlertWording& wording);
