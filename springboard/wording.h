#pragma once

// The alert's wording: the level title, the window's title and message (A), the bulletin's title
// and message (B), and the time left to a full charge. The texts and the percentage they were
// composed for are process-wide values (state.h).

#include "platform/foundation/value.h"
#include "springboard/snapshot.h"

#include <cstdint>
#include <string>

// What one getTitles composed, with what it composed it from: the window's texts and the snapshot,
// carrying SpringBoard's charger state as that call read it. An alert record is made from one, so
// its texts, charger state and figures always belong together.
struct AlertWording {
    BatterySnapshot snapshot;
    foundation::Value title;   // `titleA`
    foundation::Value message; // `messageA`
};

// Reads SpringBoard's charger state (into isCharging) and percentage (into batteryLevel), composes
// all four texts from them and from `snapshot`'s figures, and answers the window's texts with
// `snapshot` and the charger state read.
AlertWording getTitles(const BatterySnapshot& snapshot);

// "2h 01min", "1min 00sec", "59sec": hours and minutes when there are hours (the seconds dropped),
// else minutes and seconds, else seconds. Negative counts give negative parts ("-1min -40sec").
std::string formatTimeFromSeconds(std::int64_t seconds);
