#pragma once

// What the Settings app shows, as data: the panes installed packages add (their entries in
// "/Library/PreferenceLoader/Preferences"), a pane's specifier list, and the page of cells the app
// draws from either. Nothing here knows a pane's own meaning: a page is made from the specifier
// dictionaries alone.
//
// A specifier list is a property list whose root dictionary holds `items`, an array of specifier
// dictionaries. A specifier's `cell` names its kind:
//   PSGroupCell      a group of the rows after it: `label` above, `footerText` below
//   PSSwitchCell     a boolean
//   PSLinkListCell   one value of `validValues` (titles `validTitles`), chosen on a page of its
//   own;
//                    with `ordered` true, an array of them in the order they were chosen. The
//                    pane's controller may answer them instead: `valuesDataSource` and
//                    `titlesDataSource` name its methods
//   PSSliderCell     a number from `min` to `max`; `isSegmented` keeps it to whole numbers
//   PSEditTextCell   a text
//   PSTimeCell       a time of day, typed as HH:MM and kept as a date on the device's day
//   PSButtonCell     sends `action`, a method of the pane's controller
//   PSLinkCell       (in the app's own list) opens a pane
// and any other kind is drawn as a plain row with its label. A keyed specifier stores `key` in the
// domain `defaults`, shows `default` while the domain has no value, and posts the Darwin
// notification `PostNotification` once for each change. `enabled` false greys a row out;
// `visibleWhen` ({key, value}) shows it only while the row of that key holds that value.

#include "platform/foundation/value.h"
#include "platform/uikit/UIColor.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace frameworks::settings {

enum class CellKind { Group, Switch, List, Slider, Text, Time, Button, Link, Choice, Plain };

// "group", "switch", "list"… as queries name the kind.
const char* kindName(CellKind kind);

// A pane an installed package adds to Settings.
struct PaneEntry {
    std::string label;
    std::string bundlePath; // device path of the .bundle folder
    std::string iconPath;   // device path of its icon, empty without one
};

// The panes, ordered by label; an entry file that cannot be read, or that names no bundle,
// adds none.
std::vector<PaneEntry> installedPanes();

// A pane's specifier list, or why there is none to show.
struct SpecifierList {
    foundation::Array items; // dictionaries, in order
    std::string problem;     // empty when the list was read
};
SpecifierList readSpecifierList(const std::string& bundlePath);

struct Cell {
    CellKind kind = CellKind::Plain;
    std::string identifier; // "cell.KEY", "cell.LABEL" for a row without a key, "choice.KEY.VALUE"
    std::string key;
    std::string title;
    foundation::Value value; // what the row holds now
    std::string detail;      // what it shows of it on its right
    bool enabled = true;
    bool checked = false; // a choice that is chosen
    std::string footer;   // a group's text below its rows
    std::string iconPath; // a device path
    std::optional<RGBA> iconColour;
    double minimum = 0, maximum = 1; // a slider's range
    bool segmented = false;
    std::size_t item = 0; // the specifier it was made from, in its list
    // A value is stored for it that the pane's controller does not take: it shows its default,
    // and nothing is stored for it until it is changed.
    bool storedValueUnused = false;
};

struct Page {
    std::string title;
    std::string back; // the title of the page under it; empty for the app's list
    std::vector<Cell> cells;
};

// What a pane's controller answers for a specifier's data sources (`valuesDataSource`…): the
// array the named method answers, empty when it has none.
using DataSource = std::function<foundation::Array(const std::string& selector)>;

// What a pane's controller answers for a row's stored value (`readPreferenceValue:`): none when
// it takes nothing as stored, so that the row shows its default. The pages built after
// `useValueReader` ask it; without one, the preferences file answers.
using ValueReader = std::function<foundation::Value(const foundation::Dictionary& specifier)>;
void useValueReader(ValueReader reader);

// The app's list: its own rows, then a group of the installed panes.
// The device's own switches the list shows: Airplane Mode as a switch, Wi-Fi and Bluetooth as
// "On" or "Off".
struct SystemSwitches {
    bool airplaneMode = false;
    bool wifi = false;
    bool bluetooth = false;
};
// The identifier of the list's Airplane Mode row, whose switch is the device's.
inline constexpr const char* kAirplaneModeRow = "cell.Airplane Mode";
// Where the device keeps the icons of the list's system rows (NAME.png, with @2x and @3x).
inline constexpr const char* kSystemIconFolder =
    "/System/Library/PrivateFrameworks/Preferences.framework/SystemIcons";
Page listPage(const std::vector<PaneEntry>& panes, const SystemSwitches& switches);
// A pane: its specifiers as rows with their values now, those `visibleWhen` hides left out.
Page panePage(const std::string& title, const SpecifierList& list, const DataSource& source);
// The choices of the list specifier `item` of the pane.
Page choicesPage(const std::string& paneTitle, const SpecifierList& list, std::size_t item,
                 const DataSource& source);

// The value a specifier's row holds now: the domain's, or its default.
foundation::Value currentValue(const foundation::Dictionary& specifier);
// The value a choice of that list stores when tapped: the value itself, or (ordered) the array
// with it taken out or put at the end.
foundation::Value choose(const foundation::Dictionary& specifier, const foundation::Value& choice);
// The value a slider's row stores for a position: whole when segmented.
foundation::Value slid(const foundation::Dictionary& specifier, double position);
// A time of day typed as HH:MM, as the date it is kept as (today on the device's clock, in its
// zone); none for anything else.
std::optional<foundation::Date> typedTime(const std::string& text);
// "22:00" for a date, in the device's zone.
std::string timeText(const foundation::Value& value);
// Whether two values mean the same to a row: numbers by value, flags by truth.
bool sameValue(const foundation::Value& a, const foundation::Value& b);

} // namespace frameworks::settings
