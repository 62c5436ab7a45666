/*
 * Keeps the latest battery figures in process-wide variables and hands them out as one copied
 * value. One table ties each gauge property to its variable, and both ways of sampling go through
 * it and `store`, so they fill the same fields. The charging flag is outside the table, so
 * sampling leaves it alone.
 */
#include "springboard/snapshot.h"

#include "springboard/gauge.h"
#include "springboard/state.h"

using foundation::Value;

bool fullyCharged = false;
std::int64_t currentCapacity = 0;
std::int64_t maxCapacity = 0;
std::int64_t instantAmperage = 0;
std::int64_t designCapacity = 0;
std::int64_t temperature = 0;
std::int64_t cycleCount = 0;
bool isCharging = false;

namespace {

// One figure of the snapshot and the gauge property it comes from; a flag or a number.
struct GaugeField {
    const char* property;
    // Exactly one of the two pointers is set in each row; `store` picks the conversion by it.
    bool* flag;
    std::int64_t* number;
};

// readGaugeValues runs seven pipelines at a time, one for each row here; an eighth row would wait
// for a free launcher.
const GaugeField gaugeFields[] = {
    {"FullyCharged", &fullyCharged, nullptr},
    {"AppleRawCurrentCapacity", nullptr, &currentCapacity},
    {"AppleRawMaxCapacity", nullptr, &maxCapacity},
    {"InstantAmperage", nullptr, &instantAmperage},
    {"DesignCapacity", nullptr, &designCapacity},
    {"Temperature", nullptr, &temperature},
    {"CycleCount", nullptr, &cycleCount},
};

// The gauge reports 32-bit figures; they are kept widened by sign extension.
void store(const GaugeField& field, const Value& value) {
    if (field.flag)
        *field.flag = value.boolValue();
    else
        *field.number = std::int64_t{value.intValue()};
}

} // namespace

BatterySnapshot batterySnapshot() {
    return {.fullyCharged = fullyCharged,
            .currentCapacity = currentCapacity,
            .maxCapacity = maxCapacity,
            .instantAmperage = instantAmperage,
            .designCapacity = designCapacity,
            .temperature = temperature,
            .cycleCount = cycleCount,
            .isCharging = isCharging};
}

void sampleBatteryStatus(const Value& status) {
    for (const GaugeField& field : gaugeFields)
        store(field, status.objectForKey(field.property));
}

void sampleBatteryGauge(const GaugeStarter& start) {
    std::vector<std::string> properties;
    for (const GaugeField& field : gaugeFields)
        properties.emplace_back(field.property);
    // The index follows table order because the names were collected in that order: 2 is
    // AppleRawMaxCapacity and goes to maxCapacity.
    readGaugeValues(
        properties, [](std::size_t i, const Value& value) { store(gaugeFields[i], value); }, start);
}

void sampleBatteryGauge() {
    sampleBatteryGauge(startGaugeReading);
}
