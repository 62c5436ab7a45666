/*
 * Turns the property lists that packages install, together with stored preferences, into pages of
 * cells to be shown. Installed entries become the links of the main page; a bundle's list is read
 * into specifiers, each dictionary of which becomes one cell. A page of choices is built the same
 * way and then completed with its parent row's key, value and enabled state. A row's value is the
 * stored one, else its default, then fitted to the kind of row. Stored values come from the
 * preferences service unless a reader has been set, and that reader is shared by all pages, so it
 * must be in place before a page is built.
 */
#include "platform/frameworks/settings/settings_pages.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/preferences_service.h"
#include "platform/foundation/replace_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace frameworks::settings {
namespace {

// The reader the pages built now ask for a row's stored value (useValueReader).
ValueReader& valueReader() {
    // Empty until useValueReader sets it, and while it is empty storedValue asks the preferences
    // service.
    static ValueReader reader;
    return reader;
}

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

// These are paths as the device names them. They are turned into host paths just before a file or
// folder is opened, and the paths put into a PaneEntry remain device paths.
constexpr const char* entryFolder = "/Library/PreferenceLoader/Preferences";
constexpr const char* bundleFolder = "/Library/PreferenceBundles";
// Limits on what packages install: a list or entry past them is not read.
constexpr std::size_t largestFile = 1 << 20; // bytes
// Going over this limit does not reject the list: readSpecifierList and listChoices keep the first
// 1000 and drop the rest.
constexpr std::size_t mostItems = 1000;      // specifiers in a list, choices of a row
constexpr std::size_t mostPanes = 200;

// A name of one entry of a folder: no separator, not "." or "..".
bool isPlainName(const std::string& name) {
    // Bundle, icon and list names are joined to a folder's path, so a name such as "../x" would
    // lead out of that folder. "Root.plist" passes; "a/b" does not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string textOf(const Dictionary& dictionary, const char* key) {
    auto found = dictionary.find(key);
    return found == dictionary.end() ? "" : found->second.textOr("");
}

const Value& entryOf(const Dictionary& dictionary, const char* key) {
    // The static empty value lets a reference be returned for a missing key too. For a key that is
    // there, the reference leads into the dictionary and lasts no longer than that entry.
    static const Value none;
    auto found = dictionary.find(key);
    return found == dictionary.end() ? none : found->second;
}

// The property list of a file of the device; none, with why, when it cannot be had.
std::optional<Value> readDeviceList(const std::string& devicePath, std::string& problem) {
    // Each problem text is the end of a sentence that readSpecifierList begins with "its list", so
    // new ones need the same form. On success `problem` is left untouched.
    std::optional<std::string> bytes;
    try {
        // The size handler stands before the general one because handlers are tried in order, and
        // the general one must not take a case that has its own message. For the present limit
        // that message reads "is larger than 1024 KiB".
        bytes = platform::readFileAtName(platform::Environment::current().hostPath(devicePath),
                                         largestFile);
    } catch (const platform::FileTooLarge&) {
        problem = "is larger than " + std::to_string(largestFile / 1024) + " KiB";
        return std::nullopt;
    } catch (const std::runtime_error&) {
        problem = "cannot be read";
        return std::nullopt;
    }
    if (!bytes) {
        problem = "is missing";
        return std::nullopt;
    }
    std::optional<Value> list =
        foundation::parsePropertyList(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    if (!list) problem = "cannot be read";
    return list;
}

CellKind kindOf(const std::string& cell) {
    static const std::map<std::string, CellKind, std::less<>> kinds = {
        {"PSGroupCell", CellKind::Group},   {"PSSwitchCell", CellKind::Switch},
        {"PSLinkListCell", CellKind::List}, {"PSSliderCell", CellKind::Slider},
        {"PSEditTextCell", CellKind::Text}, {"PSButtonCell", CellKind::Button},
        {"PSLinkCell", CellKind::Link},     {"PSListItemCell", CellKind::Choice},
    };
    // Names are matched exactly. One not in the table, such as "PSTitleValueCell" or an empty
    // name, becomes a plain row.
    auto found = kinds.find(cell);
    return found == kinds.end() ? CellKind::Plain : found->second;
}

bool storesValue(CellKind kind) {
    // Choice is left out although its cells carry a value: that value belongs to the parent row,
    // and itemsPage fills it in.
    return kind == CellKind::Switch || kind == CellKind::List || kind == CellKind::Slider ||
           kind == CellKind::Text;
}

// A value as a choice's identifier and a row's detail show it.
std::string valueText(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Boolean:
        return value.boolValue() ? "true" : "false";
    case Value::Kind::Integer:
        return std::to_string(value.integerValue());
    case Value::Kind::Real: {
        char text[32];
        // At most six significant digits are kept, so 0.5 gives "0.5", 2.0 gives "2" and 0.1234567
        // gives "0.123457". sameValue compares numbers with text in this form, so a change here
        // also changes which choice is found to be selected.
        std::snprintf(text, sizeof text, "%g", value.doubleValue());
        return text;
    }
    case Value::Kind::Text:
        return *value.text();
    default:
        return "";
    }
}

std::string identifierOf(const Dictionary& specifier, std::size_t item) {
    std::string key = textOf(specifier, "key"), label = textOf(specifier, "label");
    // Key first, then label, then the position in the list: key "volume" gives "cell.volume", and
    // a row with neither at position 3 gives "cell.3". This is separate from a specifier's own
    // `identifier`, which looks at `id` first and has no prefix.
    return "cell." + (!key.empty() ? key : !label.empty() ? label : std::to_string(item));
}

Cell cellOf(const Dictionary& specifier, std::size_t item, const DataSource& source) {
    Cell cell;
    cell.kind = kindOf(textOf(specifier, "cell"));
    cell.item = item;
    cell.key = textOf(specifier, "key");
    cell.title = textOf(specifier, "label");
    cell.identifier = identifierOf(specifier, item);
    Value enabled = entryOf(specifier, "enabled");
    // A row without an `enabled` property is enabled.
    cell.enabled = enabled.isNone() || enabled.boolValue();
    // Rows that store nothing are finished here, without a value. A choice also leaves here and is
    // completed by itemsPage.
    if (!storesValue(cell.kind)) {
        if (cell.kind == CellKind::Group) cell.footer = textOf(specifier, "footerText");
        return cell;
    }
    // A row that could store nowhere, or under no name, shows its value but cannot change it.
    if (cell.key.empty() || !platform::PreferencesService::isDomain(textOf(specifier, "defaults")))
        cell.enabled = false;
    cell.value = currentValue(specifier);
    // True when a reader is set and gives nothing for the row while the preferences do hold a
    // value. The row then shows its default in spite of that stored value, and a slider says so in
    // its detail.
    cell.storedValueUnused = valueReader() && storedValue(specifier).isNone() &&
                             !platform::PreferencesService::shared()
                                  .value(textOf(specifier, "defaults"), textOf(specifier, "key"))
                                  .isNone();
    switch (cell.kind) {
    case CellKind::List: {
        Choices choices = listChoices(specifier, source);
        // The matching choice's own value replaces the stored one, so a stored text "1" becomes
        // the integer 1 if the list has it so. Should several choices match, the last one decides.
        // With no match the value stays and the detail is empty. Titles can be read as text
        // because listChoices makes each of them one.
        for (std::size_t i = 0; i < choices.values.size(); ++i)
            if (sameValue(choices.values[i], cell.value)) {
                cell.value = choices.values[i];
                cell.detail = *choices.titles[i].text();
            }
        break;
    }
    case CellKind::Slider:
        cell.minimum = entryOf(specifier, "min").doubleValue();
        cell.maximum =
            entryOf(specifier, "max").isNone() ? 1 : entryOf(specifier, "max").doubleValue();
        // A maximum below the minimum is raised to it, so a minimum of 5 with a maximum of 2 gives
        // the range 5 to 5. slid applies the same rule, and the two must agree for the value to
        // fit the range shown.
        cell.maximum = std::max(cell.minimum, cell.maximum);
        cell.segmented = entryOf(specifier, "isSegmented").boolValue();
        // currentValue does not limit a slider's value, so a stored number outside the range is
        // brought into it here, before the detail text is made from it.
        cell.value = slid(specifier, cell.value.doubleValue());
        cell.detail = valueText(cell.value);
        if (cell.storedValueUnused) cell.detail += " (default)";
        break;
    case CellKind::Text:
        cell.detail = cell.value.textOr("");
        break;
    default:
        break;
    }
    return cell;
}

Cell makeCell(CellKind kind, std::string identifier = "", std::string title = "") {
    Cell cell;
    cell.kind = kind;
    cell.identifier = std::move(identifier);
    cell.title = std::move(title);
    return cell;
}

struct SystemRow {
    const char* title;
    RGBA colour;
    const char* icon;
};

} // namespace

const char* kindName(CellKind kind) {
    // There is no default case, so a compiler that checks switches over enums can report a newly
    // added kind. The return after the switch covers a value outside the enum.
    switch (kind) {
    case CellKind::Group:
        return "group";
    case CellKind::Switch:
        return "switch";
    case CellKind::List:
        return "list";
    case CellKind::Slider:
        return "slider";
    case CellKind::Text:
        return "text";
    case CellKind::Time:
        return "time";
    case CellKind::Button:
        return "button";
    case CellKind::Link:
        return "link";
    case CellKind::Choice:
        return "choice";
    case CellKind::Plain:
        return "plain";
    }
    return "plain";
}

std::vector<PaneEntry> installedPanes() {
    std::vector<std::pair<std::string, PaneEntry>> found; // by label, then file name
    std::error_code error;
    fs::path folder = platform::Environment::current().hostPath(entryFolder);
    // Passing the error code means that a folder that does not exist gives an empty range, and so
    // no panes, instead of an exception.
    for (const fs::directory_entry& file : fs::directory_iterator(folder, error)) {
        if (found.size() == mostPanes) break;
        std::string name = file.path().filename().string();
        if (file.path().extension() != ".plist") continue;
        std::string problem;
        std::optional<Value> list = readDeviceList(std::string(entryFolder) + "/" + name, problem);
        Value entryValue = list ? list->objectForKey("entry") : Value();
        const Dictionary* entry = entryValue.dictionary();
        // A file that cannot be read, or has no `entry` dictionary, is passed over and its problem
        // text dropped, so one bad file does not hide the other panes.
        if (!entry) continue;
        std::string bundle = textOf(*entry, "bundle");
        if (!isPlainName(bundle)) continue;
        PaneEntry pane;
        pane.label = textOf(*entry, "label");
        if (pane.label.empty()) pane.label = file.path().stem().string();
        pane.bundlePath = std::string(bundleFolder) + "/" + bundle + ".bundle";
        // The icon is optional: without a plain name the path stays empty and the pane is still
        // listed. Bundle "Foo" with icon "i.png" gives
        // "/Library/PreferenceBundles/Foo.bundle/i.png".
        if (std::string icon = textOf(*entry, "icon"); isPlainName(icon))
            pane.iconPath = pane.bundlePath + "/" + icon;
        // The zero character sorts before all others, so the file name only decides between equal
        // labels, and "Foo" comes before "Foo Bar" whatever their files are called. The order does
        // not depend on how the folder is listed.
        found.emplace_back(pane.label + '\0' + name, std::move(pane));
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PaneEntry> panes;
    for (auto& [order, pane] : found)
        panes.push_back(std::move(pane));
    return panes;
}

SpecifierList readSpecifierList(const std::string& bundlePath, const std::string& name) {
    SpecifierList list;
    // This first text is the one used when the name is refused, as readDeviceList is not called
    // then.
    std::string problem = "is missing";
    std::optional<Value> root = isPlainName(name + ".plist")
                                    ? readDeviceList(bundlePath + "/" + name + ".plist", problem)
                                    : std::nullopt;
    Value itemsValue = root ? root->objectForKey("items") : Value();
    // `items` points into itemsValue, which therefore has to stay a named variable until the copy
    // below is made.
    const Array* items = itemsValue.array();
    if (root && !items) problem = "is not a list of settings";
    // The result has either a problem or items from the file. An `items` array that is empty is
    // not a problem and gives an empty page.
    if (!items) {
        list.problem = "This pane has no settings to show: its list " + problem + ".";
        return list;
    }
    list.items.assign(items->begin(), items->begin() + static_cast<std::ptrdiff_t>(
                                                           std::min(items->size(), mostItems)));
    return list;
}

Page listPage(const std::vector<PaneEntry>& panes, const SystemSwitches& switches) {
    // Each row's icon is a file NAME.png of the system's icons; its colour shows while none is.
    static const std::vector<std::vector<SystemRow>> groups = {
        {{"Airplane Mode", {1, 0.58, 0, 1}, "AirplaneMode"},
         {"Wi-Fi", {0, 0.48, 1, 1}, "WiFi"},
         {"Bluetooth", {0, 0.48, 1, 1}, "Bluetooth"}},
        {{"Notifications", {1, 0.23, 0.19, 1}, "Notifications"},
         {"Control Center", {0.56, 0.56, 0.58, 1}, "ControlCenter"},
         {"Do Not Disturb", {0.35, 0.34, 0.84, 1}, "DoNotDisturb"}},
        {{"General", {0.56, 0.56, 0.58, 1}, "General"},
         {"Display & Brightness", {0, 0.48, 1, 1}, "Display"},
         {"Battery", {0.3, 0.85, 0.39, 1}, "Battery"}},
    };
    auto onOff = [](bool on) { return std::string(on ? "On" : "Off"); };
    // Looked up by row title, so these keys must be spelled as in the groups above, or the row
    // loses its On or Off text.
    const std::map<std::string, std::string> shown = {{"Wi-Fi", onOff(switches.wifi)},
                                                      {"Bluetooth", onOff(switches.bluetooth)}};
    Page page;
    page.title = "Settings";
    for (const auto& group : groups) {
        page.cells.push_back(makeCell(CellKind::Group));
        for (const SystemRow& row : group) {
            std::string identifier = std::string("cell.") + row.title;
            bool isSwitch = identifier == kAirplaneModeRow;
            page.cells.push_back(
                makeCell(isSwitch ? CellKind::Switch : CellKind::Link, identifier, row.title));
            // The reference holds only until the next push_back, which may move the cells, so the
            // cell is completed within this pass of the loop.
            Cell& cell = page.cells.back();
            cell.iconColour = row.colour;
            cell.iconPath = std::string(kSystemIconFolder) + "/" + row.icon + ".png";
            if (isSwitch) cell.value = Value(switches.airplaneMode);
            if (auto detail = shown.find(row.title); detail != shown.end()) {
                cell.value = Value(detail->second);
                cell.detail = detail->second;
            }
        }
    }
    // Returning here avoids an empty group at the foot of the page when no pane is installed.
    if (panes.empty()) return page;
    page.cells.push_back(makeCell(CellKind::Group));
    for (const PaneEntry& pane : panes) {
        page.cells.push_back(makeCell(CellKind::Link, "cell." + pane.label, pane.label));
        page.cells.back().iconPath = pane.iconPath;
    }
    return page;
}

Page panePage(const std::string& title, const SpecifierList& list, const DataSource& source) {
    Page page;
    page.title = title;
    page.back = "Settings";
    // A list that could not be read becomes one plain row with the reason, so the user sees a page
    // and not a blank screen.
    if (!list.problem.empty()) {
        page.cells.push_back(makeCell(CellKind::Group));
        page.cells.push_back(makeCell(CellKind::Plain, "cell.problem", list.problem));
        return page;
    }
    // The index passed on is the position in the list, counting the items skipped for not being
    // dictionaries. itemsPage uses it to get from a cell back to its item.
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (const Dictionary* specifier = list.items[i].dictionary())
            page.cells.push_back(cellOf(*specifier, i, source));
    return page;
}

Page itemsPage(const std::string& paneTitle, const Dictionary& parent, const SpecifierList& list,
               const DataSource& source) {
    Page page = panePage(textOf(parent, "label"), list, source);
    page.back = paneTitle;
    std::string key = textOf(parent, "key");
    Value current = currentValue(parent);
    // The parent's cell is built only for its enabled state, so that choices cannot be changed
    // when the row itself cannot, for example for want of a key. The position 0 affects only the
    // identifier, which is not used.
    bool enabled = cellOf(parent, 0, source).enabled;
    for (Cell& cell : page.cells) {
        if (cell.kind != CellKind::Choice) continue;
        // The item is a dictionary for certain, since panePage makes choice cells from
        // dictionaries alone. When the list had a problem the page has no choice cells, and the
        // loop changes nothing.
        const Dictionary& item = *list.items[cell.item].dictionary();
        cell.key = key;
        cell.value = entryOf(item, "value");
        // For key "theme" and value 2 the identifier is "choice.theme.2".
        cell.identifier = "choice." + key + "." + valueText(cell.value);
        cell.enabled = enabled;
        cell.checked = sameValue(current, cell.value);
    }
    return page;
}

Choices listChoices(const Dictionary& specifier, const DataSource& source) {
    auto arrayAt = [&](const char* given, const char* answered) {
        // An array written in the specifier wins, and the source is not asked. Otherwise the
        // property may name a selector to ask; with no selector, or no source, the array is empty.
        if (const Array* array = entryOf(specifier, given).array()) return *array;
        std::string selector = textOf(specifier, answered);
        return selector.empty() || !source ? Array() : source(selector);
    };
    Choices choices{arrayAt("validValues", "valuesDataSource"),
                    arrayAt("validTitles", "titlesDataSource")};
    if (choices.values.size() > mostItems) choices.values.resize(mostItems);
    // The values decide how many choices there are: surplus titles are cut, and missing ones are
    // filled from the value. Values 1, 2, 3 with the title "One" give "One", "2", "3". cellOf
    // relies on the two arrays having the same length.
    choices.titles.resize(choices.values.size());
    for (std::size_t i = 0; i < choices.values.size(); ++i)
        if (!choices.titles[i].isText()) choices.titles[i] = Value(valueText(choices.values[i]));
    return choices;
}

void useValueReader(ValueReader reader) {
    valueReader() = std::move(reader);
}

Value storedValue(const Dictionary& specifier) {
    // A reader takes the place of the service entirely: when it answers none, the service is not
    // asked, and currentValue goes on to the default.
    return valueReader() ? valueReader()(specifier)
                         : platform::PreferencesService::shared().value(
                               textOf(specifier, "defaults"), textOf(specifier, "key"));
}

Value currentValue(const Dictionary& specifier) {
    Value stored = storedValue(specifier);
    Value value = stored.isNone() ? entryOf(specifier, "default") : stored;
    // Each kind gets a value its control can use: a switch a boolean, a text row a text (a stored
    // 5 becomes "5"). A slider with neither a stored value nor a default starts at its minimum, or
    // at 0 if it has none. Other kinds may be given none.
    switch (kindOf(textOf(specifier, "cell"))) {
    case CellKind::Switch:
        return Value(value.boolValue());
    case CellKind::Slider:
        return value.isNone()
                   ? entryOf(specifier, "min").isNone() ? Value(0.0) : entryOf(specifier, "min")
                   : value;
    case CellKind::Text:
        return Value(value.isText() ? *value.text() : valueText(value));
    default:
        return value;
    }
}

Value slid(const Dictionary& specifier, double position) {
    double minimum = entryOf(specifier, "min").doubleValue();
    Value top = entryOf(specifier, "max");
    // Without `max` the top is 1. It is never below the minimum, as std::clamp requires.
    double maximum = std::max(minimum, top.isNone() ? 1.0 : top.doubleValue());
    // An infinite or NaN position gives the minimum; NaN would otherwise pass through std::clamp
    // unchanged. In a range of 0 to 10, 12 becomes 10.
    double value = std::isfinite(position) ? std::clamp(position, minimum, maximum) : minimum;
    // A segmented slider stores whole numbers as integers, with halves rounded away from zero: 7.4
    // gives 7 and 2.5 gives 3.
    if (entryOf(specifier, "isSegmented").boolValue())
        return Value(static_cast<long long>(std::llround(value)));
    return Value(value);
}

bool sameValue(const Value& a, const Value& b) {
    // Numbers are compared by amount, so 1 equals 1.0. A number equals a text only when valueText
    // writes it that way: 1.0 matches "1" but not "1.0".
    if (a.isNumber() && b.isNumber()) return a.doubleValue() == b.doubleValue();
    if (a.isNumber() && b.isText()) return valueText(a) == *b.text();
    if (a.isText() && b.isNumber()) return *a.text() == valueText(b);
    return a == b;
}

} // namespace frameworks::settings
