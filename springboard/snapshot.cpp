#include "springboard/snapshot.h"

#include "springboard/gauge.h"
#include "springboard/state.h"

using foundation::Value;

namespace {

// One figure of the snapshot and the gauge property it comes from; a flag or a number.
struct GaugeField {
    const char* property;
    bool BatterySnapshot::*flag;
    std::int64_t BatterySnapshot::*number;
};

const GaugeField gaugeFields[] = {
    {"FullyCharged", &BatterySnapshot::fullyCharged, nullptr},
    {"AppleRawCurrentCapacity", nullptr, &BatterySnapshot::currentCapacity},
    {"AppleRawMaxCapacity", nullptr, &BatterySnapshot::maxCapacity},
    {"InstantAmperage", nullptr, &BatterySnapshot::instantAmperage},
    {"DesignCapacity", nullptr, &BatterySnapshot::designCapacity},
    {"Temperature", nullptr, &BatterySnapshot::temperature},
    {"CycleCount", nullptr, &BatterySnapshot::cycleCount},
};

// The gauge reports 32-bit figures; they are kept widened by sign extension.
void store(const GaugeField& field, const Value& value) {
    BatterySnapshot& snapshot = orlet::state.snapshot;
    if (field.flag)
        snapshot.*field.flag = value.boolValue();
    else
        snapshot.*field.number = std::int64_t{value.intValue()};
}

} // namespace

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
