#pragma once

// Orlet's process-wide values: everything the plug-in keeps in SpringBoard between one call and
// the next, as one object, grouped by the part that owns it; only that part writes its group. The
// hook table's slots (orig_*) stand in tweak.h, each beside its replacement; values that one file
// alone uses stay in that file (the alert window's own brightness transaction, the run-once guard
// of the fully-charged notice).

#include "BackBoardServices/BKSDisplayBrightness.h"
#include "Foundation/value.h"
#include "objc/runtime.h"
#include "springboard/settings.h"
#include "springboard/snapshot.h"
#include "springboard/wording.h"

namespace orlet {

struct State {
    // What the user chose in the settings pane (settings.cpp), rewritten whole by every
    // loadSettings.
    SettingsRecord settings;

    // The battery snapshot (snapshot.cpp): all figures 0 until the first sampling.
    BatterySnapshot snapshot;

    // The wording composeTitles made last (wording.cpp), for a window, a live update or a banner:
    // no texts before the first. The bulletin icon rule and a publication put off read it.
    AlertWording wording;

    // The alert state (presentation.cpp): an alert is due, the one alert window, and whether a
    // window is up or on its way out.
    bool shouldShowBanner = false;
    objc::Id orletAlert;
    bool active = false;

    // The bulletin banner (bulletin.cpp): SpringBoard's banner controller as `showBanner` last
    // found it, its bulletin banner controller as `presentController` last found it.
    objc::Id bannerController;
    objc::Id bulletinBannerController;

    // The brightness transaction (power.cpp) shared by the brightness command, SpringBoard's added
    // `adjustBrightness:` and the long look's slider.
    BKSDisplayBrightnessTransactionRef _transaction{};
};

// Made before any initializer of the plug-in runs, so start-up may fill it at load time.
extern constinit State state;

} // namespace orlet
