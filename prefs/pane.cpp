/*
 * Supplies the classes of a settings pane: a root list, its special cells, and a page for choosing
 * and ordering switches. OrletPrefsStartup registers them with the Objective-C runtime from the
 * table in paneClasses, with plain functions as their methods. Stored values are read through
 * currentValue, which asks the row's target, and edits go back as setPreferenceValue:specifier: to
 * that target. On the root list such a write also brings in or takes out the rows that depend on
 * the changed one.
 */
#include "prefs/pane.h"

#include "CoreFoundation/CFBridging.h"
#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/NSArray.h"
#include "common/grid.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using foundation::Array;
using foundation::Value;

namespace {

// These names serve both to register the classes and to find their superclasses again in
// superclassOf, so the two uses must stay the same.
constexpr const char* kController = "OrletPrefsListController";
constexpr const char* kTimeCell = "OrletTimeCell";
constexpr const char* kSwitchListCell = "OrletSwitchListCell";
constexpr const char* kOrderController = "OrletSwitchOrderController";
constexpr const char* kChoiceCell = "OrletSwitchChoiceCell";

// The phone's PSListItemCell, as `+preferenceSpecifierNamed:…cell:` takes it.
constexpr long kListItemCell = 3;
// NSCalendar's units.
constexpr unsigned long kHourUnit = 1 << 5, kMinuteUnit = 1 << 6;

Id text(const std::string& value) {
    return foundation::box(Value(value));
}

Id classNamed(const char* name) {
    return Id(objc::objc_getClass(name));
}

// Starts from the class that defines the method, not from the class of self: if self were of a
// subclass, its superclass could be the defining class, and the call would come back to the same
// method without end.
objc::Class superclassOf(const char* name) {
    return objc::class_getSuperclass(objc::objc_getClass(name));
}

Value property(const Id& specifier, const char* key) {
    return foundation::unbox(objc::msgSend<Id, Id>(specifier, "propertyForKey:", text(key)));
}

// What a row holds now: what its target reads for it, or its default.
Value currentValue(const Id& specifier) {
    Id target = objc::msgSend<Id>(specifier, "target");
    Value stored =
        foundation::unbox(objc::msgSend<Id, Id>(target, "readPreferenceValue:", specifier));
    return stored.isNone() ? property(specifier, "default") : stored;
}

// Copies the elements out, so the caller's vector doesn't change when rows are later inserted or
// removed.
std::vector<Id> objectsOf(const Id& array) {
    std::vector<Id> objects;
    auto count = objc::msgSend<unsigned long>(array, "count");
    for (unsigned long i = 0; i < count; ++i)
        objects.push_back(objc::msgSend<Id, unsigned long>(array, "objectAtIndex:", i));
    return objects;
}

Id arrayOf(const std::vector<Id>& objects) {
    Id array = objc::msgSend<Id>(classNamed("NSMutableArray"), "array");
    for (const Id& object : objects)
        objc::msgSend<void, Id>(array, "addObject:", object);
    return array;
}

// Gives the first match, or an empty Id when no row has the identifier; callers test for that.
Id withIdentifier(const std::vector<Id>& specifiers, const std::string& identifier) {
    for (const Id& specifier : specifiers)
        if (foundation::unbox(objc::msgSend<Id>(specifier, "identifier")).textOr("") == identifier)
            return specifier;
    return Id();
}

Id switchPanel() {
    return objc::msgSend<Id>(classNamed("FSSwitchPanel"), "sharedPanel");
}

// Rows of Root.plist that are on the page only while another row holds some value.
struct ShownWhile {
    const char* row;
    const char* after; // the row it comes after
    // Used in two ways: rowApplies looks it up as a row identifier, and paneSetPreferenceValue
    // compares it with the changed row's "key" property. The deciding row must have the same text
    // in both.
    const char* key;   // the row whose value decides
    bool (*applies)(const Value& value);
};

// Order matters: tillDate is inserted after fromDate, so fromDate has to come first for its row to
// be there already.
const std::vector<ShownWhile>& conditionalRows() {
    static const std::vector<ShownWhile> rows = {
        {"respringNote", "enabled", "enabled", [](const Value& on) { return !on.boolValue(); }},
        {"fromDate", "darkMode", "darkMode",
         [](const Value& mode) { return mode.isNumber() && mode.doubleValue() == 2; }},
        {"tillDate", "fromDate", "darkMode",
         [](const Value& mode) { return mode.isNumber() && mode.doubleValue() == 2; }},
    };
    return rows;
}

bool rowApplies(const ShownWhile& row, const std::vector<Id>& specifiers) {
    Id decides = withIdentifier(specifiers, row.key);
    // When the deciding row isn't in the list there is nothing to decide by, and the dependent row
    // is shown.
    return !decides || row.applies(currentValue(decides));
}

// The controller is passed as the target, so reads and writes of these rows come to its own
// methods.
Id loadRoot(const Id& controller) {
    return objc::msgSend<Id, Id, Id>(
        controller, "loadSpecifiersFromPlistName:target:", text("Root"), controller);
}

// OrletPrefsListController

Id paneSpecifiers(Id self, SEL cmd) {
    // The superclass's list doubles as the cache: once setSpecifiers: has filled it, it is
    // returned as it is and the rows aren't filtered again.
    if (Id cached = objc::msgSendSuper<Id>(self, superclassOf(kController), cmd)) return cached;
    // Conditions are checked against the full loaded list, not the kept one, so the outcome
    // doesn't depend on which rows have been kept so far.
    std::vector<Id> loaded = objectsOf(loadRoot(self)), kept;
    for (const Id& specifier : loaded) {
        std::string identifier =
            foundation::unbox(objc::msgSend<Id>(specifier, "identifier")).textOr("");
        auto row = std::find_if(conditionalRows().begin(), conditionalRows().end(),
                                [&](const ShownWhile& other) { return other.row == identifier; });
        if (row == conditionalRows().end() || rowApplies(*row, loaded)) kept.push_back(specifier);
    }
    objc::msgSend<void, Id>(self, "setSpecifiers:", arrayOf(kept));
    return objc::msgSendSuper<Id>(self, superclassOf(kController), cmd);
}

// After a change, the rows it decides come or go.
void paneSetPreferenceValue(Id self, SEL cmd, Id value, Id specifier) {
    // Stores first, because rowApplies below reads the value back through the target.
    objc::msgSendSuper<void, Id, Id>(self, superclassOf(kController), cmd, value, specifier);
    std::string key = property(specifier, "key").textOr("");
    for (const ShownWhile& row : conditionalRows()) {
        if (key != row.key) continue;
        // Read again for each dependent row, since the previous pass may have changed the list.
        // When darkMode goes from 1 to 2, the first pass inserts fromDate after darkMode and the
        // next puts tillDate after fromDate; going back to 1 removes both.
        std::vector<Id> shown = objectsOf(objc::msgSend<Id>(self, "specifiers"));
        bool applies = rowApplies(row, shown), present = bool(withIdentifier(shown, row.row));
        // A row left out earlier isn't in the shown list, so its specifier is taken from a new
        // load of the plist. If the plist has no such row, nothing is inserted.
        if (applies && !present)
            if (Id fresh = withIdentifier(objectsOf(loadRoot(self)), row.row))
                objc::msgSend<void, Id, Id, bool>(
                    self, "insertSpecifier:afterSpecifierID:animated:", fresh, text(row.after),
                    true);
        if (!applies && present)
            objc::msgSend<void, Id, bool>(self, "removeSpecifierID:animated:", text(row.row), true);
    }
}

// OrletTimeCell

Id todayAt(int minutes) {
    // Takes minutes since midnight, 0 to 1439 as typedMinutes gives them, and splits them: 1290
    // becomes 21:30:00 today.
    Id calendar = objc::msgSend<Id>(classNamed("NSCalendar"), "currentCalendar");
    Id now = objc::msgSend<Id>(classNamed("NSDate"), "date");
    return objc::msgSend<Id, long, long, long, Id, unsigned long>(
        calendar, "dateBySettingHour:minute:second:ofDate:options:", long{minutes / 60},
        long{minutes % 60}, 0L, now, 0UL);
}

// A time row's date: stored, or its default (a date, or a time of day typed as the row takes it).
Id timeOf(const Id& specifier) {
    Value value = currentValue(specifier);
    if (value.date()) return foundation::box(value);
    // Text that is no time of day counts as midnight; a default of "7:05" becomes 425 minutes, so
    // today at 07:05.
    return todayAt(typedMinutes(value.textOr("")).value_or(0));
}

// Lets the superclass fill the cell first, then puts the 24-hour text over it. Hour and minute are
// taken with the current calendar, the same one todayAt builds dates with, so a typed time reads
// back unchanged.
void timeCellRefresh(Id self, SEL cmd, Id specifier) {
    objc::msgSendSuper<void, Id>(self, superclassOf(kTimeCell), cmd, specifier);
    Id date = timeOf(specifier);
    Id calendar = objc::msgSend<Id>(classNamed("NSCalendar"), "currentCalendar");
    auto hour =
        objc::msgSend<long, unsigned long, Id>(calendar, "component:fromDate:", kHourUnit, date);
    auto minute =
        objc::msgSend<long, unsigned long, Id>(calendar, "component:fromDate:", kMinuteUnit, date);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02ld:%02ld", hour, minute);
    objc::msgSend<void, Id>(self, "setValue:", date);
    objc::msgSend<void, Id>(objc::msgSend<Id>(self, "textField"), "setText:", text(shown));
}

// A time that is no HH:MM is not taken: the row goes on showing what it holds.
void timeCellEdited(Id self, SEL, Id field) {
    std::optional<int> minutes =
        typedMinutes(foundation::unbox(objc::msgSend<Id>(field, "text")).textOr(""));
    if (!minutes) return;
    Id specifier = objc::msgSend<Id>(self, "specifier");
    // Saved as a date, not as the typed text, and sent through the target so that its own handling
    // of a change runs.
    objc::msgSend<void, Id, Id>(objc::msgSend<Id>(specifier, "target"),
                                "setPreferenceValue:specifier:", todayAt(*minutes), specifier);
}

// The switch order

Array chosenSwitches(const Id& listSpecifier) {
    // Returns a copy the caller may edit; a value that is no array counts as no switches chosen.
    Value chosen = currentValue(listSpecifier);
    return chosen.array() ? *chosen.array() : Array();
}

// Shows how many switches are stored as chosen, including identifiers that no longer match an
// available switch.
void switchListCellRefresh(Id self, SEL cmd, Id specifier) {
    objc::msgSendSuper<void, Id>(self, superclassOf(kSwitchListCell), cmd, specifier);
    Array chosen = chosenSwitches(specifier);
    objc::msgSend<void, Id>(self, "setValue:", foundation::box(Value(chosen)));
    objc::msgSend<void, Id>(objc::msgSend<Id>(self, "detailTextLabel"),
                            "setText:", text(std::to_string(chosen.size())));
}

// The specifier's property holds the name of a method, which is sent to the target without
// arguments. A missing name or an answer that is no array gives an empty list.
Array answered(const Id& target, const Id& listSpecifier, const char* source) {
    std::string selector = property(listSpecifier, source).textOr("");
    if (selector.empty()) return {};
    Value answer = foundation::unbox(objc::msgSend<Id>(target, selector));
    return answer.array() ? *answer.array() : Array();
}

// Builds one row of the order page. Position counts from 1 for a chosen switch; 0 means not chosen
// and leaves the "position" property unset. The identifier stands in for a title that isn't text.
Id choiceSpecifier(const Id& controller, const Value& identifier, const Value& title,
                   std::size_t position) {
    Id made = objc::msgSend<Id, Id, Id, SEL, SEL, objc::Class, long, objc::Class>(
        classNamed("PSSpecifier"), "preferenceSpecifierNamed:target:set:get:detail:cell:edit:",
        foundation::box(title.isText() ? title : identifier), controller, nullptr, nullptr, nullptr,
        kListItemCell, nullptr);
    // orderItemSelected reads the identifier back from this property, as the row's name may be
    // only a title.
    objc::msgSend<void, Id, Id>(made, "setProperty:forKey:", foundation::box(identifier),
                                text("value"));
    objc::msgSend<void, Id, Id>(made, "setProperty:forKey:", text(kChoiceCell), text("cellClass"));
    if (position)
        objc::msgSend<void, Id, Id>(made, "setProperty:forKey:",
                                    foundation::box(Value(static_cast<std::int64_t>(position))),
                                    text("position"));
    return made;
}

// The chosen switches first, in their order and numbered; then the others.
Id orderSpecifiers(Id self, SEL cmd) {
    // Calls PSListController directly, passing over the immediate superclass
    // PSListItemsController, so that class's own version of this method doesn't run in place of
    // the rows built here.
    if (Id cached = objc::msgSendSuper<Id>(self, objc::objc_getClass("PSListController"), cmd))
        return cached;
    Id list = objc::msgSend<Id>(self, "specifier");
    Id target = objc::msgSend<Id>(list, "target");
    Array values = answered(target, list, "valuesDataSource");
    Array titles = answered(target, list, "titlesDataSource");
    // The two lists come from separate calls; equal lengths make titles[i] valid for every index
    // of values.
    titles.resize(values.size());
    Id group = objc::msgSend<Id>(classNamed("PSSpecifier"), "emptyGroupSpecifier");
    objc::msgSend<void, Id, Id>(
        group, "setProperty:forKey:", foundation::box(property(list, "staticTextMessage")),
        text("footerText"));
    // The group sits at index 0, so rows.size() is the number of the next chosen switch: 1 for the
    // first.
    std::vector<Id> rows{group};
    Array chosen = chosenSwitches(list);
    // Marks the values that already have a row, so an identifier stored twice isn't given a second
    // one from the same value. Stored identifiers without a value are skipped and use up no
    // number: with values a, b, c and chosen c, x, a, the rows are c as 1, a as 2, then b without
    // a number.
    std::vector<bool> placed(values.size(), false);
    for (const Value& identifier : chosen)
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!placed[i] && values[i] == identifier) {
                placed[i] = true;
                rows.push_back(choiceSpecifier(self, values[i], titles[i], rows.size()));
                break;
            }
    // The others keep the order of the values list.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!placed[i]) rows.push_back(choiceSpecifier(self, values[i], titles[i], 0));
    objc::msgSend<void, Id>(self, "setSpecifiers:", arrayOf(rows));
    return objc::msgSendSuper<Id>(self, objc::objc_getClass("PSListController"), cmd);
}

// A chosen switch leaves the row; another joins it at the end.
void orderItemSelected(Id self, SEL, Id item) {
    Id list = objc::msgSend<Id>(self, "specifier");
    Value identifier = property(item, "value");
    // Works on the stored array, not on the visible rows, so a stored identifier that has no row
    // survives the edit.
    Array chosen = chosenSwitches(list);
    auto found = std::find(chosen.begin(), chosen.end(), identifier);
    // Choosing a switch again moves it to the end: from a, b, c, two taps on a give b, c and then
    // b, c, a.
    if (found != chosen.end())
        chosen.erase(found);
    else
        chosen.push_back(identifier);
    // Has to be saved before the reload, because orderSpecifiers takes the order from the stored
    // value when it renumbers the rows.
    objc::msgSend<void, Id, Id>(objc::msgSend<Id>(list, "target"),
                                "setPreferenceValue:specifier:", foundation::box(Value(chosen)),
                                list);
    objc::msgSend<void>(self, "reloadSpecifiers");
}

// Sets both the check mark and the number on every refresh, clearing them for an unchosen switch,
// because table cells are reused for other rows.
void choiceCellRefresh(Id self, SEL cmd, Id specifier) {
    objc::msgSendSuper<void, Id>(self, superclassOf(kChoiceCell), cmd, specifier);
    std::int64_t position = property(specifier, "position").integerValue();
    objc::msgSend<void, bool>(self, "setChecked:", position > 0);
    objc::msgSend<void, Id>(objc::msgSend<Id>(self, "detailTextLabel"),
                            "setText:", text(position > 0 ? std::to_string(position) : ""));
}

// The type string must agree with the function's signature: "v@:@@" is a void method taking self,
// the selector and two objects.
struct Addition {
    const char* selector;
    objc::IMP implementation;
    const char* types;
};

struct PaneClass {
    const char* name;
    const char* superclass;
    std::vector<Addition> methods;
};

// A function becomes a method only through its entry here. One that replaces a superclass method,
// such as specifiers, has to call that version itself where it is still needed.
const std::vector<PaneClass>& paneClasses() {
    static const std::vector<PaneClass> classes = {
        {kController,
         "PSListController",
         {{"specifiers", &paneSpecifiers, "@@:"},
          {"setPreferenceValue:specifier:", &paneSetPreferenceValue, "v@:@@"},
          {"switchValues", &OrletPrefsListController_switchValues, "@@:"},
          {"switchTitles", &OrletPrefsListController_switchTitles, "@@:"},
          {"respring", &OrletPrefsListController_respring, "v@:"},
          {"readPreferenceValue:", &OrletPrefsListController_readPreferenceValue, "@@:@"}}},
        {kTimeCell,
         "PSEditableTableCell",
         {{"refreshCellContentsWithSpecifier:", &timeCellRefresh, "v@:@"},
          {"textFieldDidEndEditing:", &timeCellEdited, "v@:@"}}},
        {kSwitchListCell,
         "PSTableCell",
         {{"refreshCellContentsWithSpecifier:", &switchListCellRefresh, "v@:@"}}},
        {kOrderController,
         "PSListItemsController",
         {{"specifiers", &orderSpecifiers, "@@:"},
          {"listItemSelected:", &orderItemSelected, "v@:@"}}},
        {kChoiceCell,
         "PSTableCell",
         {{"refreshCellContentsWithSpecifier:", &choiceCellRefresh, "v@:@"}}},
    };
    return classes;
}

} // namespace

// Uses the same sorted list as the titles method below, so that values and titles match by index.
Id OrletPrefsListController_switchValues(Id, SEL) {
    return objc::msgSend<Id>(switchPanel(), "sortedSwitchIdentifiers");
}

Id OrletPrefsListController_switchTitles(Id, SEL) {
    Id panel = switchPanel();
    Value identifiers = foundation::unbox(objc::msgSend<Id>(panel, "sortedSwitchIdentifiers"));
    Array titles;
    if (const Array* list = identifiers.array())
        for (const Value& identifier : *list) {
            Value title = foundation::unbox(objc::msgSend<Id, Id>(
                panel, "titleForSwitchIdentifier:", foundation::box(identifier)));
            // Adds one entry per identifier even when there is no title; skipping one would shift
            // the later titles onto the wrong switches.
            titles.push_back(title.isText() ? title : identifier);
        }
    return foundation::box(Value(titles));
}

// Builds a relaunch action and hands it to the system service. No result handler is passed, so the
// outcome isn't reported back here.
void OrletPrefsListController_respring(Id, SEL) {
    Id action = objc::msgSend<Id, Id, unsigned long, Id>(
        classNamed("SBSRelaunchAction"), "actionWithReason:options:targetURL:",
        Id(objc::NSString::stringWithUTF8String("RestartRenderServer")), 0UL, Id());
    // Without an action there is nothing to send, and the method ends quietly.
    if (!action) return;
    Id service = objc::msgSend<Id>(classNamed("FBSSystemService"), "sharedService");
    objc::msgSend<void, Id, Id>(
        service, "sendActions:withResult:", Id(objc::NSArray::arrayWithObjects({action})), Id());
}

Id OrletPrefsListController_readPreferenceValue(Id, SEL, Id specifier) {
    std::string key = property(specifier, "key").textOr("");
    std::string domain = property(specifier, "defaults").textOr("");
    // Both the key and the preferences domain come from the row; a row lacking either has no
    // stored value to read.
    if (key.empty() || domain.empty()) return Id();
    CFStringRef keyName =
        CFStringCreateWithCString(kCFAllocatorDefault, key.c_str(), kCFStringEncodingUTF8);
    CFStringRef domainName =
        CFStringCreateWithCString(kCFAllocatorDefault, domain.c_str(), kCFStringEncodingUTF8);
    // The Copy function returns an owned object, which CFBridgingRelease hands over to the Id. The
    // two strings created above stay owned here and are released by hand.
    Id stored = CFBridgingRelease(CFPreferencesCopyAppValue(keyName, domainName));
    CFRelease(keyName);
    CFRelease(domainName);
    if (stored && (key == "switchesPerPage" || key == "switchesPerPageNC")) {
        auto count = static_cast<std::int32_t>(foundation::unbox(stored).integerValue());
        // A stored count that effectiveSwitchesPerPage would change is answered with an empty Id,
        // as for a key with nothing stored, so the page doesn't present a number that isn't in
        // effect.
        if (effectiveSwitchesPerPage(count) != count) return Id();
    }
    return stored;
}

// Turns H:MM or HH:MM into minutes since midnight: "7:05" has its colon at 1 and a length of 4,
// and gives 7 * 60 + 5 = 425. "7:5", "24:00" and text with spaces or signs give no value.
std::optional<int> typedMinutes(const std::string& typed) {
    std::size_t colon = typed.find(':');
    // Requires one or two hour digits and exactly two characters after the colon; the two searches
    // then leave only digits there.
    if (colon == std::string::npos || colon == 0 || colon > 2 || typed.size() != colon + 3 ||
        typed.find_first_not_of("0123456789:") != std::string::npos ||
        typed.find(':', colon + 1) != std::string::npos)
        return std::nullopt;
    // Each part is one or two digits by now, so stoi can neither throw nor overflow.
    int hour = std::stoi(typed.substr(0, colon)), minute = std::stoi(typed.substr(colon + 1));
    if (hour > 23 || minute > 59) return std::nullopt;
    return hour * 60 + minute;
}

// Needs the superclasses to be loaded already. Classes are made in table order, and the first one
// that can't be made ends the whole run, leaving the later ones unregistered.
void OrletPrefsStartup() {
    for (const PaneClass& made : paneClasses()) {
        objc::Class base = objc::objc_getClass(made.superclass);
        if (!base) return;
        objc::Class cls = objc::objc_allocateClassPair(base, made.name, 0);
        // The runtime gives no class when the name is already taken, so a second call stops here
        // without adding the methods again.
        if (!cls) return;
        objc::objc_registerClassPair(cls);
        for (const Addition& row : made.methods)
            objc::class_addMethod(cls, objc::sel_registerName(row.selector), row.implementation,
                                  row.types);
    }
}
