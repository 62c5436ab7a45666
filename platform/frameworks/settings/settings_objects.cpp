/*
 * Implements, as native functions behind registered selectors, the classes a settings pane's code
 * talks to: specifiers, list controllers and table cells. A specifier is a dictionary of
 * properties plus a weak target; controllers hold arrays of them, read from a bundle's list or
 * built from a row's choices, and edit those arrays by identifier. Values go through messages to
 * the row's target, so a pane that overrides reading or storing is obeyed, and end at the
 * preferences service. Calls that collect a pane's specifiers or data sources swallow the
 * exceptions it raises. registerPreferencesClasses has to run before makeSpecifier, which looks
 * its class up by name.
 */
#include "platform/frameworks/settings/settings_objects.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/preferences_service.h"
#include "platform/uikit/UIView.h"

#include <algorithm>

using objc::BOOL;
using objc::Id;
using objc::SEL;

namespace frameworks::settings {
namespace {

using foundation::Dictionary;
using foundation::Value;

// The phone's numbers for the kinds `+preferenceSpecifierNamed:…cell:` takes.
const char* cellNameOf(long type) {
    // The position in this table is the number itself, so entries cannot be reordered: 0 gives
    // "PSGroupCell", 6 gives "PSSwitchCell" and 13 gives "PSButtonCell". A negative number, or 14
    // and above, gives an empty name, which the page builder treats as a plain row.
    static const char* const names[] = {
        "PSGroupCell",          "PSLinkCell",    "PSLinkListCell",  "PSListItemCell",
        "PSTitleValueCell",     "PSSliderCell",  "PSSwitchCell",    "PSStaticTextCell",
        "PSEditTextCell",       "PSSegmentCell", "PSGiantIconCell", "PSGiantCell",
        "PSSecureEditTextCell", "PSButtonCell",
    };
    return type >= 0 && type < static_cast<long>(std::size(names)) ? names[type] : "";
}

std::string propertyText(const Dictionary& properties, const char* key) {
    auto found = properties.find(key);
    return found == properties.end() ? "" : found->second.textOr("");
}

// Calls into a pane's code are guarded: what it raises leaves the caller as it was.
template <class Call> void guarded(Call&& call) {
    // Only objc::NSException is caught; another kind of C++ exception still reaches the caller. A
    // variable assigned from the call keeps its earlier value when the call raises, so callers set
    // their fallback before entering.
    try {
        call();
    } catch (const objc::NSException&) {
    }
}

// PSSpecifier

std::shared_ptr<Specifier> specifierOf(const Id& self) {
    return objc::receiverAs<Specifier>(self);
}

Id propertiesMethod(Id self, SEL) {
    return foundation::box(Value(specifierOf(self)->properties));
}

Id propertyForKey(Id self, SEL, Id key) {
    // A key that is not there answers nil, not a boxed empty value.
    const Dictionary& properties = specifierOf(self)->properties;
    auto found = properties.find(foundation::unbox(key).textOr(""));
    return found == properties.end() ? Id() : foundation::box(found->second);
}

// A class, such as a `cellClass` a pane sets in code, is kept as its name, as a list gives it.
void setPropertyForKey(Id self, SEL, Id value, Id key) {
    std::string name = foundation::unbox(key).textOr("");
    if (name.empty()) return;
    Dictionary& properties = specifierOf(self)->properties;
    // The class check has to come before unboxing, because the dictionary holds values and not
    // runtime objects. A class called MyCell is therefore stored as the text "MyCell".
    auto cls = value.as<objc::ClassObject>();
    Value given = cls ? Value(cls->name()) : foundation::unbox(value);
    // Setting a value that unboxes to none removes the property, so a later propertyForKey:
    // answers nil and the fallbacks for an absent key apply again.
    if (given.isNone())
        properties.erase(name);
    else
        properties[name] = std::move(given);
}

std::string identifierOf(const Dictionary& properties) {
    // The first non-empty text wins, in this order. With key "volume" and label "Volume" the
    // identifier is "volume"; adding id "vol" changes it to "vol". The insert, remove and find
    // methods all match on this result, so a change of order changes which rows they hit.
    for (const char* key : {"id", "key", "label"})
        if (std::string text = propertyText(properties, key); !text.empty()) return text;
    return "";
}

Id identifierMethod(Id self, SEL) {
    std::string identifier = identifierOf(specifierOf(self)->properties);
    return identifier.empty() ? Id() : foundation::box(Value(identifier));
}

Id nameMethod(Id self, SEL) {
    std::string label = propertyText(specifierOf(self)->properties, "label");
    return label.empty() ? Id() : foundation::box(Value(label));
}

Id targetMethod(Id self, SEL) {
    // The target is held weakly because it is usually the controller whose list holds this
    // specifier, and a strong reference back would keep both alive for good. Once the target is
    // gone this answers nil.
    return specifierOf(self)->target.lock();
}

void setTargetMethod(Id self, SEL, Id target) {
    specifierOf(self)->target = target;
}

Id specifierNamed(Id, SEL, Id name, Id target, SEL, SEL, objc::Class detail, long cell,
                  objc::Class) {
    // The setter, getter and edit class arguments are not recorded; only the label, cell name and
    // detail class become properties. For example, name "Sound", cell 6 and no detail class give
    // label "Sound" and cell "PSSwitchCell", with no detail key at all.
    Dictionary properties;
    if (std::string label = foundation::unbox(name).textOr(""); !label.empty())
        properties["label"] = Value(label);
    properties["cell"] = Value(std::string(cellNameOf(cell)));
    if (detail) properties["detail"] = Value(detail->name());
    return makeSpecifier(std::move(properties), target);
}

Id groupSpecifierWithName(Id, SEL, Id name) {
    Dictionary properties{{"cell", Value("PSGroupCell")}};
    // An empty name adds no label, so the group has no identifier either and `identifier` answers
    // nil for it until an id, key or label is set.
    if (std::string label = foundation::unbox(name).textOr(""); !label.empty())
        properties["label"] = Value(label);
    return makeSpecifier(std::move(properties), Id());
}

Id emptyGroupSpecifier(Id self, SEL cmd) {
    return groupSpecifierWithName(self, cmd, Id());
}

// PSListController

std::shared_ptr<ListController> controllerOf(const Id& self) {
    return objc::receiverAs<ListController>(self);
}

Id specifiersMethod(Id self, SEL) {
    return controllerOf(self)->specifiers;
}

void setSpecifiersMethod(Id self, SEL, Id specifiers) {
    // Objects that are not specifiers are dropped here, so what the controller holds can be
    // searched by identifier without checking each entry.
    controllerOf(self)->specifiers = NSArray::arrayWithObjects(specifierObjects(specifiers));
}

Id loadSpecifiersFromPlistName(Id self, SEL, Id name, Id target) {
    auto controller = controllerOf(self);
    // The list is returned but not held: the caller has to keep it in `specifiers`. Each call
    // replaces listProblem, which ends up empty after a list that was read, so it describes the
    // latest load alone.
    SpecifierList list =
        readSpecifierList(controller->bundlePath, foundation::unbox(name).textOr(""));
    controller->listProblem = list.problem;
    std::vector<Id> made;
    // Items that are not dictionaries are skipped, so positions in the returned array can differ
    // from positions in the file.
    for (const Value& item : list.items)
        if (const Dictionary* properties = item.dictionary())
            made.push_back(makeSpecifier(*properties, target));
    return NSArray::arrayWithObjects(std::move(made));
}

// The specifiers the controller shows now, as its `specifiers` answers them.
std::vector<Id> shownSpecifiers(const Id& self) {
    std::vector<Id> shown;
    // Asked by message and not read from the field, so that a subclass's own `specifiers` answers,
    // and one that loads on first use does so now. If it raises, the result stays empty.
    guarded([&] { shown = specifierObjects(objc::msgSend<Id>(self, "specifiers")); });
    return shown;
}

Id specifierForID(Id self, SEL, Id identifier) {
    std::string wanted = foundation::unbox(identifier).textOr("");
    // The identifier is matched against the first row that has it. propertiesOf cannot be null
    // here, because shownSpecifiers passes on nothing but specifier objects.
    for (const Id& specifier : shownSpecifiers(self))
        if (identifierOf(*propertiesOf(specifier)) == wanted) return specifier;
    return Id();
}

void insertSpecifierAfter(Id self, SEL, Id specifier, Id identifier, BOOL) {
    // Anything that is not a specifier is ignored, which leaves the held list as it was.
    if (!propertiesOf(specifier)) return;
    std::vector<Id> shown = shownSpecifiers(self);
    std::string wanted = foundation::unbox(identifier).textOr("");
    // The new row goes after the first match only. With rows a, b, c, inserting x after b gives a,
    // b, x, c.
    auto after = std::find_if(shown.begin(), shown.end(), [&](const Id& other) {
        return identifierOf(*propertiesOf(other)) == wanted;
    });
    // After a row the page does not have: at the end, as the phone adds it.
    shown.insert(after == shown.end() ? after : after + 1, specifier);
    // The edited copy becomes the held list, so an override of `specifiers` has to answer from
    // what the controller holds for the change to show.
    controllerOf(self)->specifiers = NSArray::arrayWithObjects(std::move(shown));
}

void removeSpecifierID(Id self, SEL, Id identifier, BOOL) {
    std::vector<Id> shown = shownSpecifiers(self);
    std::string wanted = foundation::unbox(identifier).textOr("");
    // Unlike insertion, which stops at the first match, this takes out every row with the
    // identifier. When none matches, the same rows are stored again.
    std::erase_if(shown,
                  [&](const Id& other) { return identifierOf(*propertiesOf(other)) == wanted; });
    controllerOf(self)->specifiers = NSArray::arrayWithObjects(std::move(shown));
}

void reloadSpecifiers(Id self, SEL) {
    // Dropping the held list makes the controllers here that build on demand build it anew at the
    // next `specifiers`, and rows inserted or removed by code are lost with it. A plain
    // PSListController has nothing to rebuild from and answers nil until its specifiers are set
    // again.
    controllerOf(self)->specifiers = Id();
}

Id readPreferenceValue(Id, SEL, Id specifier) {
    const Dictionary* properties = propertiesOf(specifier);
    if (!properties) return Id();
    // Reads the service directly and does not apply the row's `default`; setPreferenceValue adds
    // that fallback itself before it compares.
    return foundation::box(platform::PreferencesService::shared().value(
        propertyText(*properties, "defaults"), propertyText(*properties, "key")));
}

// Stores the row's value and tells whoever listens, once; a value it holds already (stored, or
// its default while nothing is) writes and posts nothing.
void setPreferenceValue(Id self, SEL, Id value, Id specifier) {
    const Dictionary* properties = propertiesOf(specifier);
    if (!properties) return;
    Value given = foundation::unbox(value);
    // The current value is asked for by message so that a pane's own readPreferenceValue: decides
    // what counts as unchanged.
    Value before =
        foundation::unbox(objc::msgSend<Id, Id>(self, "readPreferenceValue:", specifier));
    // With nothing stored, the default stands in: a switch whose default is true, given true,
    // stops at the comparison below and writes nothing.
    if (before.isNone()) {
        auto found = properties->find("default");
        if (found != properties->end()) before = found->second;
    }
    // sameValue alone is too loose here, since it takes the integer 1 and the text "1" as equal.
    // Comparing the kinds as well means that replacing one with the other is still written.
    if (before.kind() == given.kind() && sameValue(before, given)) return;
    std::string domain = propertyText(*properties, "defaults");
    platform::PreferencesService& service = platform::PreferencesService::shared();
    if (!service.setValue(domain, propertyText(*properties, "key"), std::move(given)) ||
        service.synchronize(domain))
        return;
    // Posted after the new value has been handed to the service, so that a listener that reads the
    // row again on hearing the name does not find the old one. The Darwin centre reaches other
    // processes and carries the name alone, hence no object and no user info.
    if (std::string name = propertyText(*properties, "PostNotification"); !name.empty())
        CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(),
                                             foundation::CFSTR(name.c_str()), nullptr, Id(), true);
}

Id specifierMethod(Id self, SEL) {
    return controllerOf(self)->specifier;
}

void setSpecifierMethod(Id self, SEL, Id specifier) {
    controllerOf(self)->specifier = specifier;
}

Id bundleMethod(Id self, SEL) {
    return Id(NSBundle::bundleWithPath(controllerOf(self)->bundlePath));
}

// PSListItemsController

Id listItemsSpecifiers(Id self, SEL) {
    // Builds the choices on the first call and keeps them. Without a parent row it answers nil and
    // keeps nothing, so a call made before setSpecifier: does not stop a later one from building
    // the list.
    auto controller = controllerOf(self);
    if (controller->specifiers) return controller->specifiers;
    const Dictionary* parent = propertiesOf(controller->specifier);
    if (!parent) return Id();
    Dictionary group{{"cell", Value("PSGroupCell")}};
    if (std::string footer = propertyText(*parent, "staticTextMessage"); !footer.empty())
        group["footerText"] = Value(footer);
    std::vector<Id> made{makeSpecifier(std::move(group), self)};
    // The choices come from the parent row's target, the controller that knows the data source
    // selectors, while the rows made here target this page. Values [0, 1] with the single title
    // "Off" give the group and then rows titled "Off" and "1".
    Choices choices =
        listChoices(*parent, dataSourceOf(objc::msgSend<Id>(controller->specifier, "target")));
    for (std::size_t i = 0; i < choices.values.size(); ++i)
        made.push_back(makeSpecifier({{"cell", Value("PSListItemCell")},
                                      {"label", choices.titles[i]},
                                      {"value", choices.values[i]}},
                                     self));
    controller->specifiers = NSArray::arrayWithObjects(std::move(made));
    return controller->specifiers;
}

void listItemSelected(Id self, SEL, Id item) {
    // The value comes from the tapped item, but the parent row is what gets passed on, since its
    // properties name the domain and key to store under. Sending to the parent's target lets the
    // pane's own setPreferenceValue:specifier: take part.
    Id parent = controllerOf(self)->specifier;
    Id target = objc::msgSend<Id>(parent, "target");
    objc::msgSend<void, Id, Id>(
        target, "setPreferenceValue:specifier:",
        objc::msgSend<Id, Id>(item, "propertyForKey:", foundation::box(Value("value"))), parent);
}

// PLCustomListController

Id customListSpecifiers(Id self, SEL) {
    auto controller = controllerOf(self);
    // Loaded once and then held. A Root list that cannot be read gives an empty array, which is
    // held too, so it is not read again until reloadSpecifiers clears it.
    if (!controller->specifiers)
        controller->specifiers = objc::msgSend<Id, Id, Id>(
            self, "loadSpecifiersFromPlistName:target:", foundation::box(Value("Root")), self);
    return controller->specifiers;
}

// PSTableCell

std::shared_ptr<TableCell> cellOf(const Id& self) {
    return objc::receiverAs<TableCell>(self);
}

// The style and reuse identifier are ignored. Every cell gets a detail label, but only a
// PSEditableTableCell or a subclass of it gets a text field, so `field` stays null for other
// cells.
Id initCell(Id self, SEL, long, Id, Id specifier) {
    auto cell = cellOf(self);
    cell->specifier = specifier;
    cell->detail = makeView<UILabel>(CGRectZero);
    if (objc::isKindOfClass(self, objc::objc_getClass("PSEditableTableCell")))
        cell->field = makeView<UITextField>(CGRectZero);
    return self;
}

// Does nothing on purpose of its own: it gives the message an implementation on the base class,
// for cells that do not override it and for overrides that call super.
void refreshCell(Id, SEL, Id) {}

Id cellSpecifier(Id self, SEL) {
    return cellOf(self)->specifier;
}

Id cellValue(Id self, SEL) {
    return foundation::box(cellOf(self)->value);
}

void setCellValue(Id self, SEL, Id value) {
    cellOf(self)->value = foundation::unbox(value);
}

BOOL cellChecked(Id self, SEL) {
    return cellOf(self)->checked;
}

void setCellChecked(Id self, SEL, BOOL checked) {
    cellOf(self)->checked = checked;
}

Id detailTextLabel(Id self, SEL) {
    return Id(cellOf(self)->detail);
}

Id textField(Id self, SEL) {
    return Id(cellOf(self)->field);
}

void textFieldDidEndEditing(Id self, SEL, Id field) {
    // Takes the same route as a chosen list item: the text goes to the specifier's target, which
    // decides whether it differs from the present value and stores it.
    Id specifier = cellOf(self)->specifier;
    objc::msgSend<void, Id, Id>(objc::msgSend<Id>(specifier, "target"),
                                "setPreferenceValue:specifier:", objc::msgSend<Id>(field, "text"),
                                specifier);
}

} // namespace

std::vector<Id> specifierObjects(const Id& array) {
    // Works on a copy, so the array passed in keeps its other objects. An object that is not an
    // array gives an empty result.
    const std::vector<Id>* made = foundation::objectsOf(array);
    std::vector<Id> objects = made ? *made : std::vector<Id>{};
    std::erase_if(objects, [](const Id& object) { return !propertiesOf(object); });
    return objects;
}

const Dictionary* propertiesOf(const Id& specifier) {
    // The pointer leads into the specifier object and does not keep it alive, so the caller must
    // hold the specifier for as long as it uses the properties. Null means the object is not a
    // specifier, and several callers use that as their type test.
    auto typed = specifier.as<Specifier>();
    return typed ? &typed->properties : nullptr;
}

Id makeSpecifier(Dictionary properties, const Id& target) {
    // The class is found by name, so it has to be registered already. Its factory makes a
    // Specifier, which is why the cast below is used without a null check.
    Id made = objc::objc_getClass("PSSpecifier")->createInstance();
    auto typed = made.as<Specifier>();
    typed->properties = std::move(properties);
    typed->target = target;
    return made;
}

DataSource dataSourceOf(const Id& target) {
    // The target is captured by value, so the returned function holds its own reference to it. The
    // result stays empty when the target does not respond, raises, or answers something other than
    // an array.
    return [target](const std::string& selector) {
        foundation::Array answer;
        SEL sel = objc::sel_registerName(selector);
        if (!objc::respondsToSelector(target, sel)) return answer;
        guarded([&] {
            // A colon in the selector means the method takes an argument, and it is sent nil:
            // "sizes:" is called with one nil argument, "sizes" with none.
            Id result = selector.find(':') == std::string::npos
                            ? objc::msgSend<Id>(target, sel)
                            : objc::msgSend<Id, Id>(target, sel, Id());
            Value unboxed = foundation::unbox(result);
            if (const foundation::Array* array = unboxed.array()) answer = *array;
        });
        return answer;
    };
}

void registerPreferencesClasses() {
    auto& runtime = objc::Runtime::shared();
    objc::Class specifier =
        runtime.registerClass("PSSpecifier", "NSObject", objc::factoryFor<Specifier>());
    // The last argument is the Objective-C type encoding: return type, self, selector, then the
    // arguments, with @ an object, : a selector, # a class, q a 64-bit integer, c a BOOL and v
    // nothing. It must agree with the C++ function's signature; "v@:@@c" stands for two objects
    // and a BOOL with no result.
    runtime.defineClassMethod(
        specifier, "preferenceSpecifierNamed:target:set:get:detail:cell:edit:", &specifierNamed,
        "@@:@@::##q#");
    runtime.defineClassMethod(specifier, "groupSpecifierWithName:", &groupSpecifierWithName,
                              "@@:@");
    runtime.defineClassMethod(specifier, "emptyGroupSpecifier", &emptyGroupSpecifier, "@@:");
    runtime.define(specifier, "properties", &propertiesMethod, "@@:");
    runtime.define(specifier, "propertyForKey:", &propertyForKey, "@@:@");
    runtime.define(specifier, "setProperty:forKey:", &setPropertyForKey, "v@:@@");
    runtime.define(specifier, "identifier", &identifierMethod, "@@:");
    runtime.define(specifier, "name", &nameMethod, "@@:");
    runtime.define(specifier, "target", &targetMethod, "@@:");
    runtime.define(specifier, "setTarget:", &setTargetMethod, "v@:@");

    objc::Class list =
        runtime.registerClass("PSListController", "NSObject", objc::factoryFor<ListController>());
    runtime.define(list, "specifiers", &specifiersMethod, "@@:");
    runtime.define(list, "setSpecifiers:", &setSpecifiersMethod, "v@:@");
    runtime.define(list, "loadSpecifiersFromPlistName:target:", &loadSpecifiersFromPlistName,
                   "@@:@@");
    runtime.define(list, "specifierForID:", &specifierForID, "@@:@");
    runtime.define(list, "insertSpecifier:afterSpecifierID:animated:", &insertSpecifierAfter,
                   "v@:@@c");
    runtime.define(list, "removeSpecifierID:animated:", &removeSpecifierID, "v@:@c");
    runtime.define(list, "reloadSpecifiers", &reloadSpecifiers, "v@:");
    runtime.define(list, "readPreferenceValue:", &readPreferenceValue, "@@:@");
    runtime.define(list, "setPreferenceValue:specifier:", &setPreferenceValue, "v@:@@");
    runtime.define(list, "specifier", &specifierMethod, "@@:");
    runtime.define(list, "setSpecifier:", &setSpecifierMethod, "v@:@");
    runtime.define(list, "bundle", &bundleMethod, "@@:");

    // The superclass must be registered first, because its handle is passed here. No factory is
    // given, yet the methods below use controllerOf, so they depend on instances being the
    // ListController objects of the superclass.
    objc::Class items = runtime.registerClass("PSListItemsController", list);
    runtime.define(items, "specifiers", &listItemsSpecifiers, "@@:");
    runtime.define(items, "listItemSelected:", &listItemSelected, "v@:@");

    objc::Class custom = runtime.registerClass("PLCustomListController", list);
    runtime.define(custom, "specifiers", &customListSpecifiers, "@@:");

    objc::Class cell =
        runtime.registerClass("PSTableCell", "NSObject", objc::factoryFor<TableCell>());
    runtime.define(cell, "initWithStyle:reuseIdentifier:specifier:", &initCell, "@@:q@@");
    runtime.define(cell, "refreshCellContentsWithSpecifier:", &refreshCell, "v@:@");
    runtime.define(cell, "specifier", &cellSpecifier, "@@:");
    runtime.define(cell, "value", &cellValue, "@@:");
    runtime.define(cell, "setValue:", &setCellValue, "v@:@");
    runtime.define(cell, "isChecked", &cellChecked, "c@:");
    runtime.define(cell, "setChecked:", &setCellChecked, "v@:c");
    runtime.define(cell, "detailTextLabel", &detailTextLabel, "@@:");
    // `textField` is defined on this class and not on PSTableCell, which matches initCell making
    // the field for this class alone.
    objc::Class editable = runtime.registerClass("PSEditableTableCell", cell);
    runtime.define(editable, "textField", &textField, "@@:");
    runtime.define(editable, "textFieldDidEndEditing:", &textFieldDidEndEditing, "v@:@");
}

} // namespace frameworks::settings
