#pragma once

// The device's levers on the services SpringBoard and its apps rely on: what a script, the live
// page and the tests do to the device's battery, Low Power Mode, display, switches and Activator.
// Each does what the service's own function of the same sense does (see the service's header);
// a plug-in reaches none of them.

#include "platform/frameworks/services/activator.h"
#include "platform/frameworks/services/battery.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/frameworks/services/display_brightness.h"
#include "platform/frameworks/services/flipswitch.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace frameworks {

class ActivatorControl final {
public:
    static const std::vector<ListenerRecord>& listeners();
    // A bound gesture happens.
    static void fireEvent();
};

// The battery of this process.
class BatteryControl final {
public:
    static const BatteryState& state();
    static foundation::Dictionary status();
    static void apply(const BatteryState& state);
};

class BatterySaverControl final {
public:
    static int mode();
    // The device's own switch (Settings, Control Centre).
    static bool setMode(int mode);
};

class DisplayControl final {
public:
    static double brightness();
    static void setBrightness(double level);
    static const BrightnessTransactions& transactions();
};

class SwitchControl final {
public:
    static std::map<std::string, bool> switches();
    static std::optional<bool> state(const std::string& identifier);
    static bool setState(const std::string& identifier, bool on);
};

} // namespace frameworks
