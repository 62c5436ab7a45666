#pragma once

// OrletPrefs, Orlet's settings pane: its specifier list (Root.plist) is drawn by Settings; this
// library gives it what the list alone cannot: the device's switches for the switch-order list,
// and the Respring button. Its controller class, OrletPrefsListController, is the bundle's
// principal class, made at load time on the platform's PSListController.

#include "platform/foundation/value.h"
#include "platform/runtime/objc.h"

using objc::Id;
using objc::SEL;

// The switch-order list's data sources: the device's switch identifiers, and their names.
Id OrletPrefsListController_switchValues(Id self, SEL _cmd);
Id OrletPrefsListController_switchTitles(Id self, SEL _cmd);
// The Respring button: SpringBoard restarts, and Orlet's start-up runs with the file as it is.
void OrletPrefsListController_respring(Id self, SEL _cmd);
// A row's stored value as Orlet takes it: a count of toggles below one is no count to Orlet, which
// uses its default, so the row shows that default until it is changed; any other value as stored.
Id OrletPrefsListController_readPreferenceValue(Id self, SEL _cmd, Id specifier);

// Creates OrletPrefsListController; nothing when the process has no PSListController.
void OrletPrefsStartup();
