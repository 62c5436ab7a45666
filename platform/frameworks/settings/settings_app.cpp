#include "platform/frameworks/settings/settings_app.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/dlfcn.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/preferences_service.h"
#include "platform/frameworks/services/flipswitch.h"
#include "platform/frameworks/settings/settings_objects.h"
#include "platform/frameworks/settings/settings_table.h"
#include "platform/uikit/UIKit.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

using foundation::Dictionary;
using foundation::Value;
using settings::Cell;
using settings::CellKind;

// What one controller's page shows: its specifiers as it answered them, and the cells the pane's
// own cell classes made for them.
struct Shown {
    std::vector<Id> specifiers;
    settings::SpecifierList list;    // their properties, in the same order
    std::map<std::string, Id> cells; // by row identifier
};

struct OpenPane {
    settings::PaneEntry entry;
    std::vector<Id> controllers; // the pane's, then each detail page opened from it
    std::string problem; // why its bundle's code did not load; empty when it did or has none
};

struct App {
    std::shared_ptr<UIWindow> window;
    Id target; // the app's own controller, where the rows send their actions
    std::vector<settings::PaneEntry> panes;
    std::optional<OpenPane> pane;
    Shown shown;
    double offset = 0;
    double dragStart = 0;
    settings::Page page;
    std::set<std::string> saidProblems; // the panes whose problem the log has said
    bool inBackground = false;
};

constexpr const char* kAirplaneModeSwitch = "com.a3tweaks.switch.airplane-mode";

App& app() {
    static App state;
    return state;
}

// Calls into a pane's library are guarded: whatever it raises leaves the app as it was.
template <class Call> void guarded(Call&& call) {
    try {
        call();
    } catch (const objc::NSException&) {
    }
}

Id topController() {
    App& state = app();
    return state.pane && !state.pane->controllers.empty() ? state.pane->controllers.back() : Id();
}

// The specifier object whose properties the page's list holds at `properties`.
Id specifierAt(const Dictionary* properties) {
    const Shown& shown = app().shown;
    for (std::size_t i = 0; i < shown.list.items.size(); ++i)
        if (shown.list.items[i].dictionary() == properties) return shown.specifiers[i];
    Id parent = objc::msgSend<Id>(topController(), "specifier");
    return settings::propertiesOf(parent) == properties ? parent : Id();
}

Id targetOf(const Id& specifier) {
    return objc::msgSend<Id>(specifier, "target");
}

// A row's stored value as its target reads it (`readPreferenceValue:`, which a pane may replace).
Value readValue(const Dictionary& properties) {
    Id specifier = specifierAt(&properties);
    Value read;
    guarded([&] {
        read = foundation::unbox(
            objc::msgSend<Id, Id>(targetOf(specifier), "readPreferenceValue:", specifier));
    });
    return read;
}

settings::SystemSwitches systemSwitches() {
    auto on = [](const char* identifier) { return switchState(identifier).value_or(false); };
    return {on(kAirplaneModeSwitch), on("com.a3tweaks.switch.wifi"),
            on("com.a3tweaks.switch.bluetooth")};
}

// The controller's specifiers, as it answers them now.
Shown shownBy(const Id& controller) {
    Shown shown;
    guarded([&] {
        shown.specifiers = settings::specifierObjects(objc::msgSend<Id>(controller, "specifiers"));
    });
    shown.list.items.resize(shown.specifiers.size());
    for (std::size_t i = 0; i < shown.specifiers.size(); ++i)
        shown.list.items[i] = Value(*settings::propertiesOf(shown.specifiers[i]));
    auto typed = controller.as<settings::ListController>();
    if (shown.specifiers.empty() && typed) shown.list.problem = typed->listProblem;
    return shown;
}

// A row whose specifier names a cell class is drawn as that class's cell shows it.
void drawCustomCell(Cell& cell, const Id& specifier) {
    const Dictionary& properties = *settings::propertiesOf(specifier);
    auto named = properties.find("cellClass");
    objc::Class cls =
        named == properties.end() ? nullptr : objc::objc_getClass(named->second.textOr(""));
    if (!cls || !cls->isSubclassOf(objc::objc_getClass("PSTableCell"))) return;
    Id made = cls->createInstance();
    auto typed = made.as<settings::TableCell>();
    if (!typed) return;
    guarded([&] {
        made = objc::msgSend<Id, long, Id, Id>(made, "initWithStyle:reuseIdentifier:specifier:", 0L,
                                               Id(), specifier);
    });
    typed->value = cell.value;
    typed->checked = cell.checked;
    typed->detail->setText(cell.detail);
    if (typed->field) typed->field->setText(cell.detail);
    guarded([&] {
        objc::msgSend<void, Id>(typed->self(), "refreshCellContentsWithSpecifier:", specifier);
    });
    cell.value = typed->value;
    cell.checked = typed->checked;
    cell.detail = typed->field ? typed->field->text() : typed->detail->text();
    if (cell.kind == CellKind::Text && cell.value.date()) {
        cell.kind = CellKind::Time;
        cell.value = Value(cell.detail);
    }
    app().shown.cells[cell.identifier] = typed->self();
}

void show() {
    App& state = app();
    Id controller = topController();
    state.shown = controller ? shownBy(controller) : Shown();
    settings::useValueReader(controller ? settings::ValueReader(&readValue)
                                        : settings::ValueReader());
    if (state.pane && state.pane->controllers.size() > 1) {
        Id parent = objc::msgSend<Id>(controller, "specifier");
        const Dictionary* properties = settings::propertiesOf(parent);
        static const Dictionary none;
        state.page =
            settings::itemsPage(state.pane->entry.label, properties ? *properties : none,
                                state.shown.list, settings::dataSourceOf(targetOf(parent)));
    } else if (state.pane)
        state.page = settings::panePage(state.pane->entry.label, state.shown.list,
                                        settings::dataSourceOf(controller));
    else
        state.page = settings::listPage(state.panes, systemSwitches());
    if (state.pane)
        for (Cell& cell : state.page.cells)
            if (cell.item < state.shown.specifiers.size() && cell.identifier != "cell.problem")
                drawCustomCell(cell, state.shown.specifiers[cell.item]);
    if (state.pane && state.pane->controllers.size() == 1 && !state.pane->problem.empty()) {
        settings::Cell said;
        said.identifier = "cell.problem";
        said.title = "This pane's code did not load: " + state.pane->problem;
        said.enabled = false;
        state.page.cells.insert(state.page.cells.begin(), said);
    }
    if (!state.window) {
        state.window = makeView<UIWindow>(UIScreen::mainScreen()->bounds());
        state.window->setAccessibilityIdentifier("settingsWindow");
    }
    for (const auto& child : std::vector(state.window->subviews()))
        child->removeFromSuperview();
    state.window->addSubview(
        settings::pageView(state.page, state.window->bounds().size, state.offset, state.target));
    state.window->makeKeyAndVisible();
}

Id controllerOfClass(objc::Class cls, const std::string& bundlePath) {
    Id controller = cls->createInstance();
    if (auto typed = controller.as<settings::ListController>()) typed->bundlePath = bundlePath;
    return controller;
}

// The controller of a pane: its principal class, from the library its bundle names, or
// PreferenceLoader's own, which shows the bundle's Root.plist. `problem` gets why the library did
// not load.
Id controllerFor(const settings::PaneEntry& entry, std::string& problem) {
    std::string principal;
    if (auto bundle = NSBundle::bundleWithPath(entry.bundlePath)) {
        const Value& info = bundle->infoDictionary();
        std::string executable = info.objectForKey("CFBundleExecutable").textOr("");
        if (!executable.empty() && executable.find('/') == std::string::npos && executable != "." &&
            executable != "..") {
            std::string path = entry.bundlePath + "/" + executable;
            std::error_code missing;
            // Loaded for good, as the system keeps a bundle's code; its load-time routines run.
            if (!std::filesystem::exists(platform::Environment::current().hostPath(path), missing))
                problem = "its bundle has no " + executable + ", the executable it names";
            else if (!platform::dlopen(path.c_str(), RTLD_NOW))
                problem = "its executable " + executable + " does not load: " + platform::dlerror();
        }
        principal = info.objectForKey("NSPrincipalClass").textOr("");
    }
    objc::Class cls = principal.empty() ? nullptr : objc::objc_getClass(principal);
    if (!cls || !cls->isSubclassOf(objc::objc_getClass("PSListController")))
        cls = objc::objc_getClass("PLCustomListController");
    return controllerOfClass(cls, entry.bundlePath);
}

void openEntry(const settings::PaneEntry& entry) {
    App& state = app();
    state.pane = OpenPane{entry, {}, {}};
    state.pane->controllers.push_back(controllerFor(entry, state.pane->problem));
    // Said once a pane; the device counts these lines as findings.
    if (!state.pane->problem.empty() && state.saidProblems.insert(entry.bundlePath).second)
        CFLog(4, "PreferenceLoader: the %@ pane: %@", entry.label, state.pane->problem);
    state.offset = 0;
    show();
}

// The specifier a row of the page shown was made from; none for a row of none.
Id specifierOf(const Cell& cell) {
    const Shown& shown = app().shown;
    return app().pane && cell.item < shown.specifiers.size() ? shown.specifiers[cell.item] : Id();
}

const Cell* cellNamed(const std::string& identifier) {
    for (const Cell& cell : app().page.cells)
        if (cell.identifier == identifier && cell.kind != CellKind::Group) return &cell;
    return nullptr;
}

// The row's target stores what it now holds (and tells whoever listens); the page shows it.
void store(const Id& specifier, Value value) {
    guarded([&] {
        objc::msgSend<void, Id, Id>(targetOf(specifier), "setPreferenceValue:specifier:",
                                    foundation::box(std::move(value)), specifier);
    });
    show();
}

void sendButtonAction(const Id& specifier) {
    const Dictionary& properties = *settings::propertiesOf(specifier);
    auto found = properties.find("action");
    std::string action = found == properties.end() ? "" : found->second.textOr("");
    Id target = targetOf(specifier);
    if (!target) target = topController();
    SEL sel = objc::sel_registerName(action);
    if (action.empty() || !objc::respondsToSelector(target, sel)) return;
    guarded([&] {
        if (action.find(':') == std::string::npos)
            objc::msgSend<void>(target, sel);
        else
            objc::msgSend<void, Id>(target, sel, specifier);
    });
}

// A list row's page of choices: the controller class its `detail` names, PSListItemsController's
// when it names none of that kind.
void openDetail(const Id& specifier) {
    App& state = app();
    const Dictionary& properties = *settings::propertiesOf(specifier);
    auto named = properties.find("detail");
    objc::Class cls =
        named == properties.end() ? nullptr : objc::objc_getClass(named->second.textOr(""));
    if (!cls || !cls->isSubclassOf(objc::objc_getClass("PSListController")))
        cls = objc::objc_getClass("PSListItemsController");
    Id detail = controllerOfClass(cls, state.pane->entry.bundlePath);
    guarded([&] { objc::msgSend<void, Id>(detail, "setSpecifier:", specifier); });
    state.pane->controllers.push_back(detail);
    state.offset = 0;
    show();
}

void cellTapped(Id, SEL, Id sender) {
    auto view = sender.as<UIView>();
    const Cell* tapped = view ? cellNamed(settings::rowIdentifierOf(*view)) : nullptr;
    if (!tapped) return;
    Cell cell = *tapped;
    App& state = app();
    if (!state.pane) {
        // Airplane Mode's switch is the device's own: the row turns it, as every other place
        // that shows it (Orlet's toggles, the status bar) reads it.
        if (cell.identifier == settings::kAirplaneModeRow) {
            setSwitchState(kAirplaneModeSwitch, !cell.value.boolValue());
            return show();
        }
        for (const settings::PaneEntry& entry : state.panes)
            if ("cell." + entry.label == cell.identifier) return openEntry(entry);
        return;
    }
    Id specifier = specifierOf(cell);
    if (!specifier) return;
    switch (cell.kind) {
    case CellKind::Switch:
        return store(specifier, Value(!cell.value.boolValue()));
    case CellKind::List:
        return openDetail(specifier);
    case CellKind::Choice:
        if (!cell.enabled) return;
        guarded([&] { objc::msgSend<void, Id>(topController(), "listItemSelected:", specifier); });
        return show();
    case CellKind::Button:
        return sendButtonAction(specifier);
    default:
        return;
    }
}

// A slider stores where the finger leaves it, once.
void sliderMoved(Id, SEL, Id sender) {
    auto slider = sender.as<UISlider>();
    const Cell* cell = slider ? cellNamed(settings::rowIdentifierOf(*slider)) : nullptr;
    Id specifier = cell ? specifierOf(*cell) : Id();
    if (!specifier || slider->isTracking()) return;
    store(specifier, settings::slid(*settings::propertiesOf(specifier), slider->value()));
}

// The field's cell takes the edit: a pane's own cell may take something else of the text, or
// nothing, and the row then shows what it holds.
void fieldEdited(Id, SEL, Id sender) {
    auto field = sender.as<UITextField>();
    const Cell* cell = field ? cellNamed(settings::rowIdentifierOf(*field)) : nullptr;
    Id specifier = cell ? specifierOf(*cell) : Id();
    if (!specifier) return;
    auto own = app().shown.cells.find(cell->identifier);
    if (own == app().shown.cells.end()) return store(specifier, Value(field->text()));
    Id owner = own->second;
    guarded([&] { objc::msgSend<void, Id>(owner, "textFieldDidEndEditing:", sender); });
    show();
}

void goBack(Id, SEL) {
    App& state = app();
    if (state.pane) state.pane->controllers.pop_back();
    if (state.pane && state.pane->controllers.empty()) state.pane.reset();
    state.offset = 0;
    show();
}

void tableDragged(Id, SEL, Id sender) {
    auto pan = sender.as<UIPanGestureRecognizer>();
    App& state = app();
    if (!pan || !state.window || state.window->subviews().empty()) return;
    if (pan->state() == UIGestureRecognizerStateBegan) state.dragStart = state.offset;
    const auto& page = state.window->subviews().front();
    state.offset = std::clamp(state.dragStart - pan->translationInView(nullptr).y, 0.0,
                              settings::largestOffset(*page));
    for (const auto& child : page->subviews())
        if (auto table = std::dynamic_pointer_cast<UIScrollView>(child))
            table->setContentOffset({0, state.offset});
}

} // namespace

void openSettingsList() {
    App& state = app();
    if (!state.target)
        state.target = objc::objc_getClass("PSUIPrefsListController")->createInstance();
    state.panes = settings::installedPanes();
    state.pane.reset();
    state.offset = 0;
    show();
}

bool openSettingsPane(const std::string& label) {
    openSettingsList();
    for (const settings::PaneEntry& entry : app().panes)
        if (entry.label == label) {
            openEntry(entry);
            return true;
        }
    return false;
}

std::vector<std::string> settingsPaneLabels() {
    std::vector<std::string> labels;
    for (const settings::PaneEntry& entry : settings::installedPanes())
        labels.push_back(entry.label);
    return labels;
}

void closeSettings() {
    app().inBackground = false;
    if (app().window) app().window->setHidden(true);
}

void sendSettingsToBackground() {
    if (!settingsShown()) return;
    app().window->setHidden(true);
    app().inBackground = true;
}

bool resumeSettings() {
    App& state = app();
    if (!state.inBackground) return false;
    state.inBackground = false;
    // Back on its page, which shows what changed meanwhile (a switch turned elsewhere).
    show();
    return true;
}

bool settingsShown() {
    return app().window && !app().window->isHidden();
}

std::optional<settings::Page> settingsPage() {
    if (!settingsShown()) return std::nullopt;
    return app().page;
}

void registerSettingsClasses() {
    app() = App();
    settings::registerPreferencesClasses();
    auto& runtime = objc::Runtime::shared();
    objc::Class own = runtime.registerClass("PSUIPrefsListController", "PSListController");
    runtime.define(own, "cellTapped:", &cellTapped, "v@:@");
    runtime.define(own, "sliderMoved:", &sliderMoved, "v@:@");
    runtime.define(own, "fieldEdited:", &fieldEdited, "v@:@");
    runtime.define(own, "goBack", &goBack, "v@:");
    runtime.define(own, "tableDragged:", &tableDragged, "v@:@");
}

} // namespace frameworks
