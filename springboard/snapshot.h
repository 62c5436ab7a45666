#pragma once

// The battery snapshot: Orlet's memory of the battery gauge between events
// (`orlet::state.snapshot`, state.h), sampled from SpringBoard's battery status below 10.0 and from
// the gauge reader from 10.0.

#include "Foundation/value.h"
#include "springboard/gauge.h"

#include <cstdint>

// The seven gauge figures. Every figure starts at 0 and keeps its last value until sampled again.
struct BatterySnapshot {
    bool fullyCharged = false;
    std::int64_t currentCapacity = 0; // mAh
    std::int64_t maxCapacity = 0;     // mAh
    std::int64_t instantAmperage = 0; // mA; only its magnitude is used
    std::int64_t designCapacity = 0;  // mAh
    std::int64_t temperature = 0;     // hundredths of a degree Celsius
    std::int64_t cycleCount = 0;
};

// From the status dictionary SpringBoard receives with a battery change (systems below 10.0). A
// missing entry stores off or 0.
void sampleBatteryStatus(const foundation::Value& status);
// From the gauge (systems from 10.0): the seven pipelines run side by side, and the figures are
// stored in order once all are read, so an exception from the reader leaves the figures before the
// failed one new and the rest old, as reading one property at a time does.
void sampleBatteryGauge();
// The same with another launcher of the readings (one that fails on purpose).
void sampleBatteryGauge(const GaugeStarter& start);
