/*
 * Passes each call straight to the Settings app's free function for it and returns that function's
 * answer, holding no state, so what one call changes lives in the app and not here.
 */
#include "platform/control/settings_control.h"

namespace frameworks {

void SettingsControl::openList() {
    openSettingsList();
}
bool SettingsControl::openPane(const std::string& label) {
    return openSettingsPane(label);
}
std::vector<std::string> SettingsControl::paneLabels() {
    return settingsPaneLabels();
}
void SettingsControl::close() {
    closeSettings();
}
void SettingsControl::sendToBackground() {
    sendSettingsToBackground();
}
bool SettingsControl::resume() {
    return resumeSettings();
}
bool SettingsControl::shown() {
    return settingsShown();
}
std::optional<settings::Page> SettingsControl::page() {
    return settingsPage();
}

} // namespace frameworks
