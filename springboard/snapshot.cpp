#include "springboard/snapshot.h"

#include "platform/foundation/format.h"
#include "springboard/gauge.h"
#include "springboard/schedule.h"
#include "springboard/settings.h"
#include "springboard/wording.h"

using foundation::stringWithFormat;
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
    bool* flag;
    std::int64_t* number;
};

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

void sampleBatteryStatus(const Value& status) {
    for (const GaugeField& field : gaugeFields)
        store(field, status.objectForKey(field.property));
}

void sampleBatteryGauge(const GaugeStarter& start) {
    std::vector<std::string> properties;
    for (const GaugeField& field : gaugeFields)
        properties.emplace_back(field.property);
    readGaugeValues(
        properties, [](std::size_t i, const Value& value) { store(gaugeFields[i], value); }, start);
}

void sampleBatteryGauge() {
    sampleBatteryGauge(startGaugeReading);
}

Value alertRecord() {
    auto figure = [](std::int64_t value) { return static_cast<double>(value); };
    foundation::Dictionary record;
    record["alertTitle"] = titleA;
    record["alertMessage"] = messageA;
    record["isCharging"] = Value(isCharging);
    record["currentCapacity"] =
        Value(stringWithFormat("Current Capacity: %.0f mAh", figure(currentCapacity)));
    record["maxCapacity"] = Value(stringWithFormat("Max Capacity: %.0f mAh", figure(maxCapacity)));
    record["designCapacity"] =
        Value(stringWithFormat("Design Capacity: %.0f mAh", figure(designCapacity)));
    record["temprature"] =
        Value(stringWithFormat("Temperature: %.1f\u00B0C", figure(temperature) / 100.0));
    record["cycleCount"] = Value(stringWithFormat("Cycles: %.0f", figure(cycleCount)));
    // A design capacity of 0 gives not-a-number or an infinity, printed as the C library prints it.
    double wear = (1.0 - figure(maxCapacity) / figure(designCapacity)) * 100.0;
    record["wearLevel"] = Value(stringWithFormat("Wear Level: %.0f%%", wear));
    record["darkMode"] = Value(darkModeAlert());
    record["appsPerRow"] = Value(static_cast<std::int32_t>(switchesPerPage));
    return Value(std::move(record));
}
