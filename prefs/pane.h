#pragma once

// OrletPrefs, Orlet's settings pane. Its controller, OrletPrefsListController (the bundle's
// principal class, made at load time on the platform's PSListController), loads the rows of
// Root.plist and keeps on the page only those that apply now: the note that switching Orlet off
// waits for a respring while it is off, the schedule's times while the dark look is on a schedule.
// It answers the switch-order list's data sources (the device's switches) and the Respring row.
//
// The pane's own classes draw what the phone's Settings app has no row for:
//   OrletTimeCell            a time of day, typed as HH:MM and kept as a date on the device's day
//   OrletSwitchListCell      the switch-order row: how many switches are chosen
//   OrletSwitchOrderController  its page: the chosen switches in order and numbered, then the
//                            others; a tap takes one out, or puts it at the end
//   OrletSwitchChoiceCell    a row of that page
// All are made with the runtime's public calls and reach the platform by message only.

#include "Foundation/value.h"
#include "objc/runtime.h"

#include <optional>
#include <string>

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

// A time of day typed as H:MM or HH:MM, as minutes after midnight; none for anything else.
std::optional<int> typedMinutes(const std::string& text);

// Creates the pane's classes; nothing when the process has no PSListController.
void OrletPrefsStartup();
