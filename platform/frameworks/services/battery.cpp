/*
 * Holds the battery of this process and presents it to SpringBoard in two forms: the level and
 * charging flag that the controller's methods answer, and a status dictionary sent with a change.
 * Registration loads the state from the device root; applying a new one replaces it in memory and
 * then notifies the application. The dictionary is built on request, from a saved status when
 * there is one and otherwise from the current state.
 */
#include "platform/frameworks/services/battery.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/plist.h"
#include "platform/frameworks/classes.h"
#include "platform/uikit/UIApplication.h"

#include <set>

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

BatteryState& currentState() {
    static BatteryState state;
    return state;
}

bool gaugeFiguresInStatus() {
    // Compared as a number, since text order would put "10.0" before "9.3": "9.3.5" reads as 9.3
    // and keeps the figures, "10.0.2" reads as 10.0 and loses them.
    return foundation::Value(platform::Environment::current().profile.systemVersion).floatValue() <
           10.0f;
}

// The figures that systems from 10.0 keep out of SpringBoard's status dictionary.
const std::set<std::string, std::less<>>& gaugeOnlyProperties() {
    static const std::set<std::string, std::less<>> names{
        "AppleRawCurrentCapacity",
        "AppleRawMaxCapacity",
        "InstantAmperage",
        "Amperage",
        "DesignCapacity",
        "Temperature",
        "CycleCount",
        "FullyCharged",
        "BatteryData",
    };
    return names;
}

objc::BOOL isOnAC(Id, SEL) {
    return currentState().charging;
}

int batteryCapacityAsPercentage(Id, SEL) {
    return currentState().level;
}

} // namespace

const BatteryState& batteryState() {
    return currentState();
}

foundation::Dictionary batteryStatus() {
    // A battery saved from a phone reaches SpringBoard with its own entries, as the phone sent
    // them.
    foundation::Value saved = foundation::dictionaryWithContentsOfFile(kBatteryStatusDevicePath);
    foundation::Dictionary entries;
    if (saved.dictionary())
        entries = *saved.dictionary();
    else
        for (auto& [name, value] : chargerProperties(currentState()))
            entries.emplace(name, value);
    bool withGauge = gaugeFiguresInStatus();
    // A saved status is filtered too. Only top-level names are matched, so "BatteryData" goes with
    // everything nested in it, while "CurrentCapacity" and "MaxCapacity" stay.
    std::erase_if(entries, [&](const auto& entry) {
        return !withGauge && gaugeOnlyProperties().contains(entry.first);
    });
    return entries;
}

void applyBatteryState(const BatteryState& state) {
    // Stored before the message goes out, so a handler that asks the controller already gets the
    // new figures.
    currentState() = state;
    Id application = UIApplication::sharedApplication();
    SEL changed = objc::sel_registerName("batteryStatusDidChange:");
    if (objc::respondsToSelector(application, changed))
        objc::msgSend<void>(application, changed,
                            foundation::box(foundation::Value(batteryStatus())));
}

void registerBatteryClasses(const platform::Profile& profile) {
    // The reset comes first so that a device root without a battery file leaves the defaults, not
    // the state of an earlier setup. A malformed file raises std::runtime_error out of this
    // function.
    currentState() = BatteryState{};
    const std::string& root = platform::Environment::current().deviceRoot;
    if (!root.empty())
        if (auto fromDevice = readBatteryState(root)) currentState() = *fromDevice;

    // SpringBoard's own controller, in SpringBoard alone.
    if (!platform::systemHasClass(profile, "SBUIController") ||
        platform::Environment::current().bundleIdentifier != "com.apple.springboard")
        return;
    auto& runtime = objc::Runtime::shared();
    objc::Class controller = runtime.registerClass("SBUIController", "NSObject");
    runtime.defineClassMethod(controller, "sharedInstance", &sharedInstanceMethod, "@@:");
    runtime.define(controller, "isOnAC", &isOnAC, "c@:");
    runtime.define(controller, "batteryCapacityAsPercentage", &batteryCapacityAsPercentage, "i@:");
    if (foundation::Value(profile.systemVersion).floatValue() < 8.0f)
        runtime.define(controller, "curvedBatteryCapacityAsPercentage",
                       &batteryCapacityAsPercentage, "i@:");
}

} // namespace frameworks
