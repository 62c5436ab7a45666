#pragma once

// The Settings app (com.apple.Preferences) with PreferenceLoader's part in it: its list shows the
// system's own rows, then a row for each pane an installed package adds. A pane's bundle may carry
// a library: it is loaded when the pane first opens, and an instance of its principal class (a
// PSListController) is the pane's controller; without one, PreferenceLoader's own controller
// shows the bundle's Root.plist. The app asks the controller for its specifiers and draws them
// (settings_pages.h) as the platform's grouped table (settings_table.h); a controller that answers
// none shows an empty page. A list row opens the controller its `detail` names, on that row.
//
// A change a row makes goes to the row's target (`setPreferenceValue:specifier:`), whose own
// writes as the platform's preferences service writes (the domain's whole file, binary, replaced
// in one step) and posts the row's notification once; a row whose value does not change writes
// and posts nothing. The system's own rows are there to be seen: a tap on one opens nothing, but
// Airplane Mode's switch turns the device's airplane-mode switch (Flipswitch's), and Wi-Fi and
// Bluetooth say whether theirs are on.

#include "platform/frameworks/settings/settings_pages.h"

#include <optional>
#include <string>
#include <vector>

namespace frameworks {

// Shows the app on its list, made afresh from the panes installed now.
void openSettingsList();
// The list, then the pane of that label; false (the list shown) when no pane has it.
bool openSettingsPane(const std::string& label);
// The labels of the panes installed now.
std::vector<std::string> settingsPaneLabels();
// The app's window leaves the screen.
void closeSettings();
// The home button: the app, shown, leaves the screen for the home screen and keeps its page.
void sendSettingsToBackground();
// The app, sent to the background, comes back on the page it left; false when it was not there.
bool resumeSettings();
bool settingsShown();
// The page on screen; none while the app is not shown.
std::optional<settings::Page> settingsPage();

// The Preferences framework's classes (settings_objects.h) and the app's own controller.
void registerSettingsClasses();

} // namespace frameworks
