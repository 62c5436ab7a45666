/*
 * Forwards every call to one free function of the battery, Low Power Mode, display, switch or
 * Activator service, passing arguments and results on unchanged; the classes keep no state of
 * their own.
 */
#include "platform/control/service_controls.h"

namespace frameworks {

const std::vector<ListenerRecord>& ActivatorControl::listeners() {
    return activatorListeners();
}
void ActivatorControl::fireEvent() {
    sendActivatorEvent();
}

// The reference is handed through without a copy, as the listeners and the brightness transactions
// are.
const BatteryState& BatteryControl::state() {
    return batteryState();
}
foundation::Dictionary BatteryControl::status() {
    return batteryStatus();
}
void BatteryControl::apply(const BatteryState& state) {
    applyBatteryState(state);
}

int BatterySaverControl::mode() {
    return lowPowerMode();
}
// The result is the service's own answer, passed on for the caller to judge.
bool BatterySaverControl::setMode(int mode) {
    return setLowPowerMode(mode);
}

double DisplayControl::brightness() {
    return displayBrightness();
}
void DisplayControl::setBrightness(double level) {
    setDisplayBrightness(level);
}
const BrightnessTransactions& DisplayControl::transactions() {
    return brightnessTransactions();
}

std::map<std::string, bool> SwitchControl::switches() {
    return switchStates();
}
std::optional<bool> SwitchControl::state(const std::string& identifier) {
    return switchState(identifier);
}
bool SwitchControl::setState(const std::string& identifier, bool on) {
    return setSwitchState(identifier, on);
}

} // namespace frameworks
