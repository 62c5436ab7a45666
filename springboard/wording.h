#pragma once

// The alert's wording: the level title, the window's title and message (A), the bulletin's title
// and message (B), and the time left to a full charge, composed from the battery snapshot and
// SpringBoard's charger state.

#include "Foundation/value.h"
#include "springboard/snapshot.h"

#include <cstdint>
#include <string>

// SpringBoard's charger state, as the wording is composed for it.
struct Charger {
    bool isCharging = false;         // on external power
    std::int64_t batteryLevel = 100; // the percentage SpringBoard reports
};

// SpringBoard's charger state now: `isOnAC` and the percentage (the curved one below 8.0) of the
// shared SBUIController; not charging at level 0 where there is none.
Charger readCharger();

// What one getTitles composed, with the charger state it composed for, so that an alert record's
// texts and charger state always belong together. A wording never composed holds no texts.
struct AlertWording {
    Charger charger;
    foundation::Value titleA; // the window's title and message
    foundation::Value messageA;
    foundation::Value titleB; // the bulletin's title (the level title) and message
    foundation::Value messageB;
};

// All four texts for `charger`, the time to a full charge from `snapshot`'s figures; it asks
// SpringBoard nothing and keeps nothing.
AlertWording getTitles(const BatterySnapshot& snapshot, const Charger& charger);

// getTitles with SpringBoard's charger state as it is now. Every wording composed for an alert
// becomes the current one (`orlet::state.wording`, state.h): the bulletin icon rule compares a
// bulletin's title with its `titleB`, and a publication put off takes its texts when it runs.
AlertWording composeTitles(const BatterySnapshot& snapshot);

// "2h 01min", "1min 00sec", "59sec": hours and minutes when there are hours (the seconds dropped),
// else minutes and seconds, else seconds. Negative counts give negative parts ("-1min -40sec").
std::string formatTimeFromSeconds(std::int64_t seconds);
