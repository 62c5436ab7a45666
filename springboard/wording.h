#pragma once

// The alert's wording: the level title, the window's title and message (A), the bulletin's title
// and message (B), and the time left to a full charge.

#include "platform/foundation/value.h"

#include <cstdint>
#include <string>

// The battery percentage as SpringBoard reported it at the last getTitles.
extern std::int64_t batteryLevel;
// None until the first getTitles; text after every call.
extern foundation::Value titleA;
extern foundation::Value messageA;
extern foundation::Value titleB;
extern foundation::Value messageB;

// Reads SpringBoard's charger state (into isCharging) and percentage, and composes all four texts.
void getTitles();

// "2h 01min", "1min 00sec", "59sec": hours and minutes when there are hours (the seconds dropped),
// else minutes and seconds, else seconds. Negative counts give negative parts ("-1min -40sec").
std::string formatTimeFromSeconds(std::int64_t seconds);
