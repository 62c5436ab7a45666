#include "springboard/wording.h"

#include "Foundation/format.h"
#include "objc/runtime.h"
#include "springboard/state.h"
#include "springboard/system_version.h"

#include <cmath>
#include <limits>

using foundation::stringWithFormat;
using foundation::Value;
using objc::Id;

namespace {

struct LevelTitle {
    std::int64_t atLeast;
    const char* title;
};

// After "Full Battery" for exactly 100; the first row the level reaches wins.
const LevelTitle levelTitles[] = {
    {90, "Almost Full Battery"},
    {65, "Partially Full Battery"},
    {45, "Half Full Battery"},
    {25, "Partially Low Battery"},
};

const char* levelTitle(std::int64_t level) {
    if (level == 100) return "Full Battery";
    for (const LevelTitle& row : levelTitles)
        if (level >= row.atLeast) return row.title;
    return "Low Battery";
}

// Rounds halves away from zero and saturates: an unbounded estimate (a current of zero) gives the
// largest count of its sign, and zero over zero gives 0.
std::int64_t roundedSeconds(float seconds) {
    if (std::isnan(seconds)) return 0;
    float rounded = std::round(seconds);
    constexpr float limit = 9223372036854775808.0f; // 2^63, exactly representable
    if (rounded >= limit) return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

// A double beyond the range of float converts to the infinity of its sign, never undefined.
float toSingle(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest) return std::numeric_limits<float>::infinity();
    if (value < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// The charge still to come over the current, in hours, times 2520 (not 3600: the estimate the
// alert has always shown).
std::int64_t secondsToFullCharge(const BatterySnapshot& snapshot) {
    // Wraps instead of overflowing; sampled figures are 32-bit, so it never has to.
    auto toGo = static_cast<std::int64_t>(static_cast<std::uint64_t>(snapshot.maxCapacity) -
                                          static_cast<std::uint64_t>(snapshot.currentCapacity));
    double numerator = static_cast<double>(toGo);
    // Negated as a double, since the magnitude of the smallest 64-bit integer has no 64-bit form.
    const std::int64_t amperage = snapshot.instantAmperage;
    double denominator =
        amperage < 0 ? -static_cast<double>(amperage) : static_cast<double>(amperage);
    double seconds = numerator / denominator * 2520.0;
    return roundedSeconds(toSingle(seconds));
}

} // namespace

Charger readCharger() {
    Id controller = objc::msgSend<Id>(Id(objc::objc_getClass("SBUIController")), "sharedInstance");
    Charger charger;
    charger.isCharging = objc::msgSend<objc::BOOL>(controller, "isOnAC");
    if (systemVersion() < 8.0f)
        charger.batteryLevel = objc::msgSend<int>(controller, "curvedBatteryCapacityAsPercentage");
    else
        charger.batteryLevel = objc::msgSend<int>(controller, "batteryCapacityAsPercentage");
    return charger;
}

AlertWording getTitles(const BatterySnapshot& snapshot, const Charger& charger) {
    AlertWording wording;
    wording.charger = charger;
    const std::int64_t batteryLevel = charger.batteryLevel;
    wording.titleB = Value(levelTitle(batteryLevel));
    if (charger.isCharging) {
        std::string timeLeft = formatTimeFromSeconds(secondsToFullCharge(snapshot));
        wording.messageA = Value(stringWithFormat("Time left to charge \u2245 %@", timeLeft));
        if (snapshot.fullyCharged) wording.messageA = Value("Unplug device from charger");
        wording.messageB = wording.messageA;
        wording.titleA = Value(stringWithFormat("%@ %ld%%", wording.titleB, batteryLevel));
    } else {
        wording.messageB = Value(stringWithFormat("%ld%% of battery remaining", batteryLevel));
        wording.messageA = wording.messageB;
        wording.titleA = wording.titleB;
    }
    return wording;
}

AlertWording composeTitles(const BatterySnapshot& snapshot) {
    orlet::state.wording = getTitles(snapshot, readCharger());
    return orlet::state.wording;
}

std::string formatTimeFromSeconds(std::int64_t seconds) {
    std::int64_t hours = seconds / 3600;
    std::int64_t minutes = (seconds / 60) % 60;
    std::int64_t secs = seconds % 60;
    if (hours != 0) return stringWithFormat("%ldh %02ldmin", hours, minutes);
    if (minutes != 0) return stringWithFormat("%ldmin %02ldsec", minutes, secs);
    return stringWithFormat("%ldsec", secs);
}
