#pragma once

// The device's system services as controls of one process (Low Power Mode, brightness, the lock,
// SpringBoard's alert items, the switches) and the parts of `show system` that describe them.

#include <nlohmann/json_fwd.hpp>

namespace sim {

// {"on": bool}: the user switches Low Power Mode; SpringBoard hears of a change.
nlohmann::json lowPowerControl(const nlohmann::json& arguments);
// {"value": number from 0 to 1}: the user sets the display's brightness.
nlohmann::json brightnessControl(const nlohmann::json& arguments);
// {"locked": bool}: the lock screen comes up or goes; unlocking shows the alerts that waited.
nlohmann::json lockControl(const nlohmann::json& arguments);
// {"item": "lowpower"|"other"}: SpringBoard is asked to activate an alert item.
nlohmann::json alertControl(const nlohmann::json& arguments);
// SpringBoard presents a low-power alert item.
nlohmann::json presentControl(const nlohmann::json& arguments);
// {"id": switch identifier, "on": bool}: a switch of the device changes (not through Orlet).
nlohmann::json switchControl(const nlohmann::json& arguments);
// {"selector": name}: a hardware button event, sent to SpringBoard's application object through
// the runtime, so a replaced method runs where SpringBoard would call it.
nlohmann::json buttonControl(const nlohmann::json& arguments);

// The parts of `show system`.
nlohmann::json describeLowPowerMode();
nlohmann::json describeBrightness();
nlohmann::json describeTransactions();
nlohmann::json describeLocked();
nlohmann::json describeOrientation();
nlohmann::json describeStockAlerts();
nlohmann::json describeSwitches();

} // namespace sim
