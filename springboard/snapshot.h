#pragma once

// The battery snapshot: Orlet's memory of the battery gauge between events, sampled from
// SpringBoard's battery status below 10.0 and from the gauge reader from 10.0; and the alert record
// that carries one alert's texts and flags to the alert window.

#include "platform/foundation/value.h"
#include "springboard/gauge.h"

#include <cstdint>

// Every figure starts at 0 and keeps its last value until sampled again.
extern bool fullyCharged;
extern std::int64_t currentCapacity; // mAh
extern std::int64_t maxCapacity;     // mAh
extern std::int64_t instantAmperage; // mA; only its magnitude is used
extern std::int64_t designCapacity;  // mAh
extern std::int64_t temperature;     // hundredths of a degree Celsius
extern std::int64_t cycleCount;
// SpringBoard's charger state, written by getTitles.
extern bool isCharging;

// From the status dictionary SpringBoard receives with a battery change (systems below 10.0). A
// missing entry stores off or 0.
void sampleBatteryStatus(const foundation::Value& status);
// From the gauge (systems from 10.0): the seven pipelines run side by side, and the figures are
// stored in order once all are read, so an exception from the reader leaves the figures before the
// failed one new and the rest old, as reading one property at a time does.
void sampleBatteryGauge();
// The same with another launcher of the readings (one that fails on purpose).
void sampleBatteryGauge(const GaugeStarter& start);

// A new alert record of eleven entries, made from the current snapshot, texts and settings:
// "alertTitle", "alertMessage", "isCharging", "currentCapacity", "maxCapacity", "designCapacity",
// "temprature" (sic: the window reads that key), "cycleCount", "wearLevel", "darkMode" and
// "appsPerRow". Callers run getTitles first; "darkMode" asks darkModeAlert now.
foundation::Value alertRecord();
