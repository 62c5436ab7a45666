#pragma once

// Orlet's process-wide values: everything the plug-in keeps in SpringBoard between one call and
// the next, grouped by the part that owns it. Each is defined, with its starting value, in the file
// of its part, and only that part writes it. The hook table's slots (orig_*) stand in tweak.h,
// each beside its replacement; values that one file alone uses stay in that file (the alert
// window's own brightness transaction, the run-once guard of the fully-charged notice).

#include "platform/foundation/value.h"
#include "platform/frameworks/services/display_brightness.h"
#include "platform/runtime/objc.h"

#include <cstdint>

// The settings record (settings.cpp): what the user chose in the settings pane, rewritten whole by
// every loadSettings.
extern bool enabled;
extern bool pullDown;
extern bool notifyWhenFull;
extern bool customTMB;
extern bool estimateTimeLeft;
extern bool calculatedBattery;
extern std::int64_t darkMode;
extern std::int64_t bannerMode;
extern std::int64_t switchesPerPage;
extern std::int64_t switchesPerPageNC;

// The battery snapshot (snapshot.cpp). Every figure starts at 0 and keeps its last value until
// sampled again; batterySnapshot() hands them on as one value.
extern bool fullyCharged;
extern std::int64_t currentCapacity; // mAh
extern std::int64_t maxCapacity;     // mAh
extern std::int64_t instantAmperage; // mA; only its magnitude is used
extern std::int64_t designCapacity;  // mAh
extern std::int64_t temperature;     // hundredths of a degree Celsius
extern std::int64_t cycleCount;
// SpringBoard's charger state, written by getTitles.
extern bool isCharging;

// The alert's texts (wording.cpp), written by getTitles only. The percentage SpringBoard reported
// at the last call; the texts are none until the first call, text after every one.
extern std::int64_t batteryLevel;
extern foundation::Value titleA; // the window's title and message
extern foundation::Value messageA;
extern foundation::Value titleB; // the bulletin's title (the level title) and message
extern foundation::Value messageB;

// The alert state (presentation.cpp): an alert is due, the one alert window, and whether a window
// is up or on its way out.
extern bool shouldShowBanner;
extern objc::Id orletAlert;
extern bool active;

// The bulletin banner (bulletin.cpp): SpringBoard's banner controller as `showBanner` last found
// it, its bulletin banner controller as `presentController` last found it.
extern objc::Id bannerController;
extern objc::Id bulletinBannerController;

namespace orlet {

// The brightness transaction (power.cpp) shared by the brightness command, SpringBoard's added
// `adjustBrightness:` and the long look's slider.
extern BKSDisplayBrightnessTransactionRef _transaction;

} // namespace orlet
