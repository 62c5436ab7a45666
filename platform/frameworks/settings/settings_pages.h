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
//                    own, made by the controller class `detail` (PSListItemsController's). The
//                    row's target may answer the choices instead: `valuesDataSource` and
//                    `titlesDataSource` name its methods
//   PSListItemCell   one choice of such a page, its `value`
//   PSSliderCell     a number from `min` to `max`; `isSegmented` keeps it to whole numbers
//   PSEditTextCell   a text
//   PSButtonCell     sends `action`, a method of the pane's controller
//   PSLinkCell       (in the app's own list) opens a pane
// and any other kind is drawn as a plain row with its label. A keyed specifier stores `key` in the
// domain `defaults`, shows `default` while the domain has no value, and posts the Darwin
// notification `PostNotification` once for each change. `enabled` false greys a row out;
// `cellClass` names the PSTableCell subclass that draws the row (settings_objects.h). A text row
// whose cell holds a date is a time of day.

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
// The list NAME.plist of the bundle; Root.plist is a pane's own.
SpecifierList readSpecifierList(const std::string& bundlePath, const std::string& name = "Root");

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
// A pane: its specifiers as rows with their values now.
Page panePage(const std::string& title, const SpecifierList& list, const DataSource& source);
// A detail page opened from the row `parent` of the pane: its PSListItemCell rows are choices
// of the parent's value.
Page itemsPage(const std::string& paneTitle, const foundation::Dictionary& parent,
               const SpecifierList& list, const DataSource& source);

// A list row's choices: values and their titles, given or answered by its target.
struct Choices {
    foundation::Array values;
    foundation::Array titles; // as many, each a text
};
Choices listChoices(const foundation::Dictionary& specifier, const DataSource& source);

// The value a specifier's row holds now: the domain's, or its default.
foundation::Value currentValue(const foundation::Dictionary& specifier);
// The stored value, as the value reader answers it; none when nothing is stored.
foundation::Value storedValue(const foundation::Dictionary& specifier);
// The value a slider's row stores for a position: whole when segmented.
foundation::Value slid(const foundation::Dictionary& specifier, double position);
// Whether two values mean the same to a row: numbers by value, flags by truth.
bool sameValue(const foundation::Value& a, const foundation::Value& b);

} // namespace frameworks::settings
