#include "springboard/alert_record.h"

#include "Foundation/format.h"
#include "springboard/schedule.h"
#include "springboard/state.h"

using foundation::stringWithFormat;
using foundation::Value;

Value alertRecord(const BatterySnapshot& snapshot, const AlertWording& wording) {
    auto figure = [](std::int64_t value) { return static_cast<double>(value); };
    foundation::Dictionary record;
    record["alertTitle"] = wording.titleA;
    record["alertMessage"] = wording.messageA;
    record["isCharging"] = Value(wording.charger.isCharging);
    record["currentCapacity"] =
        Value(stringWithFormat("Current Capacity: %.0f mAh", figure(snapshot.currentCapacity)));
    record["maxCapacity"] =
        Value(stringWithFormat("Max Capacity: %.0f mAh", figure(snapshot.maxCapacity)));
    record["designCapacity"] =
        Value(stringWithFormat("Design Capacity: %.0f mAh", figure(snapshot.designCapacity)));
    record["temprature"] =
        Value(stringWithFormat("Temperature: %.1f\u00B0C", figure(snapshot.temperature) / 100.0));
    record["cycleCount"] = Value(stringWithFormat("Cycles: %.0f", figure(snapshot.cycleCount)));
    // A design capacity of 0 gives not-a-number or an infinity, printed as the C library prints it.
    double wear = (1.0 - figure(snapshot.maxCapacity) / figure(snapshot.designCapacity)) * 100.0;
    record["wearLevel"] = Value(stringWithFormat("Wear Level: %.0f%%", wear));
    record["darkMode"] = Value(darkModeAlert());
    record["appsPerRow"] = Value(static_cast<std::int32_t>(orlet::state.settings.switchesPerPage));
    return Value(std::move(record));
}
