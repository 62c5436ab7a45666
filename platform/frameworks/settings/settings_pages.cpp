#include "platform/frameworks/settings/settings_pages.h"

#include "platform/foundation/date.h"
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
    static ValueReader reader;
    return reader;
}

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

constexpr const char* entryFolder = "/Library/PreferenceLoader/Preferences";
constexpr const char* bundleFolder = "/Library/PreferenceBundles";
// Limits on what packages install: a list or entry past them is not read.
constexpr std::size_t largestFile = 1 << 20; // bytes
constexpr std::size_t mostItems = 1000;      // specifiers in a list, choices of a row
constexpr std::size_t mostPanes = 200;

// A name of one entry of a folder: no separator, not "." or "..".
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string textOf(const Dictionary& dictionary, const char* key) {
    auto found = dictionary.find(key);
    return found == dictionary.end() ? "" : found->second.textOr("");
}

const Value& entryOf(const Dictionary& dictionary, const char* key) {
    static const Value none;
    auto found = dictionary.find(key);
    return found == dictionary.end() ? none : found->second;
}

// The property list of a file of the device; none, with why, when it cannot be had.
std::optional<Value> readDeviceList(const std::string& devicePath, std::string& problem) {
    std::optional<std::string> bytes;
    try {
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
        {"PSEditTextCell", CellKind::Text}, {"PSTimeCell", CellKind::Time},
        {"PSButtonCell", CellKind::Button}, {"PSLinkCell", CellKind::Link},
    };
    auto found = kinds.find(cell);
    return found == kinds.end() ? CellKind::Plain : found->second;
}

bool storesValue(CellKind kind) {
    return kind == CellKind::Switch || kind == CellKind::List || kind == CellKind::Slider ||
           kind == CellKind::Text || kind == CellKind::Time;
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
        std::snprintf(text, sizeof text, "%g", value.doubleValue());
        return text;
    }
    case Value::Kind::Text:
        return *value.text();
    default:
        return "";
    }
}

// A list row's choices: values and their titles, given or answered by the pane's controller.
struct Choices {
    Array values;
    Array titles;
};

Choices choicesOf(const Dictionary& specifier, const DataSource& source) {
    auto arrayAt = [&](const char* given, const char* answered) {
        if (const Array* array = entryOf(specifier, given).array()) return *array;
        std::string selector = textOf(specifier, answered);
        return selector.empty() || !source ? Array() : source(selector);
    };
    Choices choices{arrayAt("validValues", "valuesDataSource"),
                    arrayAt("validTitles", "titlesDataSource")};
    if (choices.values.size() > mostItems) choices.values.resize(mostItems);
    choices.titles.resize(choices.values.size());
    for (std::size_t i = 0; i < choices.values.size(); ++i)
        if (!choices.titles[i].isText()) choices.titles[i] = Value(valueText(choices.values[i]));
    return choices;
}

bool isOrdered(const Dictionary& specifier) {
    return entryOf(specifier, "ordered").boolValue();
}

bool contains(const Value& array, const Value& value) {
    const Array* items = array.array();
    return items && std::any_of(items->begin(), items->end(),
                                [&](const Value& item) { return sameValue(item, value); });
}

// The row whose key is `key`, among the items of its list.
const Dictionary* specifierWithKey(const Array& items, const std::string& key) {
    for (const Value& item : items)
        if (const Dictionary* specifier = item.dictionary();
            specifier && textOf(*specifier, "key") == key)
            return specifier;
    return nullptr;
}

bool isVisible(const Dictionary& specifier, const Array& items) {
    const Dictionary* condition = entryOf(specifier, "visibleWhen").dictionary();
    if (!condition) return true;
    std::string key = textOf(*condition, "key");
    const Dictionary* other = specifierWithKey(items, key);
    Value now =
        other ? currentValue(*other)
              : platform::PreferencesService::shared().value(textOf(specifier, "defaults"), key);
    return sameValue(now, entryOf(*condition, "value"));
}

std::string identifierOf(const Dictionary& specifier, std::size_t item) {
    std::string key = textOf(specifier, "key"), label = textOf(specifier, "label");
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
    cell.enabled = enabled.isNone() || enabled.boolValue();
    if (!storesValue(cell.kind)) {
        if (cell.kind == CellKind::Group) cell.footer = textOf(specifier, "footerText");
        return cell;
    }
    // A row that could store nowhere, or under no name, shows its value but cannot change it.
    if (cell.key.empty() || !platform::PreferencesService::isDomain(textOf(specifier, "defaults")))
        cell.enabled = false;
    cell.value = currentValue(specifier);
    cell.storedValueUnused = valueReader() && valueReader()(specifier).isNone() &&
                             !platform::PreferencesService::shared()
                                  .value(textOf(specifier, "defaults"), textOf(specifier, "key"))
                                  .isNone();
    switch (cell.kind) {
    case CellKind::List: {
        Choices choices = choicesOf(specifier, source);
        if (isOrdered(specifier)) {
            const Array* chosen = cell.value.array();
            cell.detail = std::to_string(chosen ? chosen->size() : 0);
            break;
        }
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
        cell.maximum = std::max(cell.minimum, cell.maximum);
        cell.segmented = entryOf(specifier, "isSegmented").boolValue();
        cell.value = slid(specifier, cell.value.doubleValue());
        cell.detail = valueText(cell.value);
        if (cell.storedValueUnused) cell.detail += " (default)";
        break;
    case CellKind::Text:
        cell.detail = cell.value.textOr("");
        break;
    case CellKind::Time:
        cell.detail = timeText(cell.value);
        cell.value = Value(cell.detail);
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
    for (const fs::directory_entry& file : fs::directory_iterator(folder, error)) {
        if (found.size() == mostPanes) break;
        std::string name = file.path().filename().string();
        if (file.path().extension() != ".plist") continue;
        std::string problem;
        std::optional<Value> list = readDeviceList(std::string(entryFolder) + "/" + name, problem);
        Value entryValue = list ? list->objectForKey("entry") : Value();
        const Dictionary* entry = entryValue.dictionary();
        if (!entry) continue;
        std::string bundle = textOf(*entry, "bundle");
        if (!isPlainName(bundle)) continue;
        PaneEntry pane;
        pane.label = textOf(*entry, "label");
        if (pane.label.empty()) pane.label = file.path().stem().string();
        pane.bundlePath = std::string(bundleFolder) + "/" + bundle + ".bundle";
        if (std::string icon = textOf(*entry, "icon"); isPlainName(icon))
            pane.iconPath = pane.bundlePath + "/" + icon;
        found.emplace_back(pane.label + '\0' + name, std::move(pane));
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PaneEntry> panes;
    for (auto& [order, pane] : found)
        panes.push_back(std::move(pane));
    return panes;
}

SpecifierList readSpecifierList(const std::string& bundlePath) {
    SpecifierList list;
    std::string problem;
    std::optional<Value> root = readDeviceList(bundlePath + "/Root.plist", problem);
    Value itemsValue = root ? root->objectForKey("items") : Value();
    const Array* items = itemsValue.array();
    if (root && !items) problem = "is not a list of settings";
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
    if (!list.problem.empty()) {
        page.cells.push_back(makeCell(CellKind::Group));
        page.cells.push_back(makeCell(CellKind::Plain, "cell.problem", list.problem));
        return page;
    }
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (const Dictionary* specifier = list.items[i].dictionary();
            specifier && isVisible(*specifier, list.items))
            page.cells.push_back(cellOf(*specifier, i, source));
    return page;
}

Page choicesPage(const std::string& paneTitle, const SpecifierList& list, std::size_t item,
                 const DataSource& source) {
    Page page;
    page.back = paneTitle;
    const Dictionary* specifier =
        item < list.items.size() ? list.items[item].dictionary() : nullptr;
    if (!specifier) return page;
    page.title = textOf(*specifier, "label");
    Choices choices = choicesOf(*specifier, source);
    Value current = currentValue(*specifier);
    std::string key = textOf(*specifier, "key");
    bool enabled = cellOf(*specifier, item, source).enabled;
    page.cells.push_back(makeCell(CellKind::Group));
    page.cells.back().footer = textOf(*specifier, "footerText");
    auto choiceCell = [&](std::size_t i) {
        const Value& value = choices.values[i];
        Cell cell = makeCell(CellKind::Choice, "choice." + key + "." + valueText(value),
                             *choices.titles[i].text());
        cell.key = key;
        cell.value = value;
        cell.enabled = enabled;
        cell.checked = isOrdered(*specifier) ? contains(current, value) : sameValue(current, value);
        cell.item = item;
        return cell;
    };
    if (!isOrdered(*specifier)) {
        for (std::size_t i = 0; i < choices.values.size(); ++i)
            page.cells.push_back(choiceCell(i));
        return page;
    }
    // Chosen first, in their order and numbered; then the others.
    std::size_t position = 0;
    if (const Array* chosen = current.array())
        for (const Value& value : *chosen)
            for (std::size_t i = 0; i < choices.values.size(); ++i)
                if (sameValue(choices.values[i], value)) {
                    page.cells.push_back(choiceCell(i));
                    page.cells.back().detail = std::to_string(++position);
                    break;
                }
    for (std::size_t i = 0; i < choices.values.size(); ++i)
        if (!contains(current, choices.values[i])) page.cells.push_back(choiceCell(i));
    return page;
}

void useValueReader(ValueReader reader) {
    valueReader() = std::move(reader);
}

Value currentValue(const Dictionary& specifier) {
    Value stored = valueReader() ? valueReader()(specifier)
                                 : platform::PreferencesService::shared().value(
                                       textOf(specifier, "defaults"), textOf(specifier, "key"));
    Value value = stored.isNone() ? entryOf(specifier, "default") : stored;
    switch (kindOf(textOf(specifier, "cell"))) {
    case CellKind::Switch:
        return Value(value.boolValue());
    case CellKind::Slider:
        return value.isNone()
                   ? entryOf(specifier, "min").isNone() ? Value(0.0) : entryOf(specifier, "min")
                   : value;
    case CellKind::List:
        if (isOrdered(specifier) && !value.array()) return Value(Array());
        return value;
    case CellKind::Text:
        return Value(value.isText() ? *value.text() : valueText(value));
    case CellKind::Time:
        if (value.date()) return value;
        if (std::optional<foundation::Date> typed = typedTime(value.textOr("00:00")))
            return Value(*typed);
        return Value(*typedTime("00:00"));
    default:
        return value;
    }
}

Value choose(const Dictionary& specifier, const Value& choice) {
    if (!isOrdered(specifier)) return choice;
    Value current = currentValue(specifier);
    Array chosen = current.array() ? *current.array() : Array();
    auto found = std::find_if(chosen.begin(), chosen.end(),
                              [&](const Value& item) { return sameValue(item, choice); });
    if (found != chosen.end())
        chosen.erase(found);
    else
        chosen.push_back(choice);
    return Value(std::move(chosen));
}

Value slid(const Dictionary& specifier, double position) {
    double minimum = entryOf(specifier, "min").doubleValue();
    Value top = entryOf(specifier, "max");
    double maximum = std::max(minimum, top.isNone() ? 1.0 : top.doubleValue());
    double value = std::isfinite(position) ? std::clamp(position, minimum, maximum) : minimum;
    if (entryOf(specifier, "isSegmented").boolValue())
        return Value(static_cast<long long>(std::llround(value)));
    return Value(value);
}

std::optional<foundation::Date> typedTime(const std::string& text) {
    int hour = 0, minute = 0;
    char extra = 0;
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3 ||
        std::sscanf(text.c_str(), "%d:%d%c", &hour, &minute, &extra) != 2 ||
        text.find_first_not_of("0123456789:") != std::string::npos || hour > 23 || minute > 59)
        return std::nullopt;
    return foundation::WallClock::shared().todayAt(hour, minute);
}

std::string timeText(const Value& value) {
    const foundation::Date* date = value.date();
    if (!date) return "";
    std::optional<foundation::LocalTime> local =
        foundation::localTimeOf(*date, foundation::NSTimeZone::localTimeZone()->name());
    if (!local) return "";
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local->hour, local->minute);
    return text;
}

bool sameValue(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return a.doubleValue() == b.doubleValue();
    if (a.isNumber() && b.isText()) return valueText(a) == *b.text();
    if (a.isText() && b.isNumber()) return *a.text() == valueText(b);
    return a == b;
}

} // namespace frameworks::settings
