#include "platform/frameworks/settings/settings_app.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/dlfcn.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/preferences_service.h"
#include "platform/frameworks/services/flipswitch.h"
#include "platform/frameworks/settings/settings_table.h"
#include "platform/uikit/UIKit.h"

#include <algorithm>
#include <filesystem>
#include <set>

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

using foundation::Dictionary;
using foundation::Value;
using settings::Cell;
using settings::CellKind;

// A pane's controller: the base class of a bundle's principal class. It knows its bundle.
class PSListController : public objc::Object {
public:
    std::string bundlePath;
};

struct OpenPane {
    settings::PaneEntry entry;
    settings::SpecifierList list;
    Id controller;
    std::string problem; // why its bundle's code did not load; empty when it did or has none
};

struct App {
    std::shared_ptr<UIWindow> window;
    Id target; // the app's own controller, where the rows send their actions
    std::vector<settings::PaneEntry> panes;
    std::optional<OpenPane> pane;
    std::optional<std::size_t> choices; // the list row whose choices are shown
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

foundation::Array dataSource(const Id& controller, const std::string& selector) {
    foundation::Array answer;
    SEL sel = objc::sel_registerName(selector);
    if (!objc::respondsToSelector(controller, sel)) return answer;
    guarded([&] {
        Id result = selector.find(':') == std::string::npos
                        ? objc::msgSend<Id>(controller, sel)
                        : objc::msgSend<Id, Id>(controller, sel, Id());
        Value unboxed = foundation::unbox(result);
        if (const foundation::Array* array = unboxed.array()) answer = *array;
    });
    return answer;
}

settings::DataSource sourceOf(const Id& controller) {
    return [controller](const std::string& selector) { return dataSource(controller, selector); };
}

// A row's stored value as the pane's controller reads it (`readPreferenceValue:`, which a pane
// may replace), its specifier given as a dictionary.
Value readPreferenceValue(Id specifier) {
    Value given = foundation::unbox(specifier);
    auto text = [&](const char* key) { return given.objectForKey(key).textOr(""); };
    return platform::PreferencesService::shared().value(text("defaults"), text("key"));
}

Id readPreferenceValueMethod(Id, SEL, Id specifier) {
    return foundation::box(readPreferenceValue(specifier));
}

settings::SystemSwitches systemSwitches() {
    auto on = [](const char* identifier) { return switchState(identifier).value_or(false); };
    return {on(kAirplaneModeSwitch), on("com.a3tweaks.switch.wifi"),
            on("com.a3tweaks.switch.bluetooth")};
}

void show() {
    App& state = app();
    Id controller = state.pane ? state.pane->controller : Id();
    settings::useValueReader(
        controller ? settings::ValueReader([controller](const Dictionary& specifier) {
            return foundation::unbox(objc::msgSend<Id, Id>(
                controller, "readPreferenceValue:", foundation::box(Value(specifier))));
        })
                   : settings::ValueReader());
    settings::DataSource source = sourceOf(state.pane ? state.pane->controller : Id());
    if (state.pane && state.choices)
        state.page = settings::choicesPage(state.pane->entry.label, state.pane->list,
                                           *state.choices, source);
    else if (state.pane)
        state.page = settings::panePage(state.pane->entry.label, state.pane->list, source);
    else
        state.page = settings::listPage(state.panes, systemSwitches());
    if (state.pane && !state.choices && !state.pane->problem.empty()) {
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

// The controller of a pane: its principal class, from the library its bundle names, or the base.
// `problem` gets why the library did not load.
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
    objc::Class base = objc::objc_getClass("PSListController");
    objc::Class cls = principal.empty() ? nullptr : objc::objc_getClass(principal);
    if (!cls || !cls->isSubclassOf(base)) cls = base;
    Id controller = cls->createInstance();
    if (auto typed = controller.as<PSListController>()) typed->bundlePath = entry.bundlePath;
    return controller;
}

void openEntry(const settings::PaneEntry& entry) {
    App& state = app();
    state.pane = OpenPane{entry, settings::readSpecifierList(entry.bundlePath), Id(), {}};
    state.pane->controller = controllerFor(entry, state.pane->problem);
    // Said once a pane; the device counts these lines as findings.
    if (!state.pane->problem.empty() && state.saidProblems.insert(entry.bundlePath).second)
        CFLog(4, "PreferenceLoader: the %@ pane: %@", entry.label, state.pane->problem);
    state.choices.reset();
    state.offset = 0;
    show();
}

const Dictionary* specifierOf(const Cell& cell) {
    App& state = app();
    if (!state.pane || cell.item >= state.pane->list.items.size()) return nullptr;
    return state.pane->list.items[cell.item].dictionary();
}

const Cell* cellNamed(const std::string& identifier) {
    for (const Cell& cell : app().page.cells)
        if (cell.identifier == identifier && cell.kind != CellKind::Group) return &cell;
    return nullptr;
}

// Stores what a row now holds and tells whoever listens, once; nothing when it holds that already.
void change(const Dictionary& specifier, Value value) {
    auto text = [&](const char* key) {
        auto found = specifier.find(key);
        return found == specifier.end() ? std::string() : found->second.textOr("");
    };
    Value before = settings::currentValue(specifier);
    if (before.kind() == value.kind() && settings::sameValue(before, value)) return show();
    std::string domain = text("defaults");
    platform::PreferencesService& service = platform::PreferencesService::shared();
    if (service.setValue(domain, text("key"), std::move(value)) && !service.synchronize(domain))
        if (std::string name = text("PostNotification"); !name.empty())
            CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(),
                                                 foundation::CFSTR(name.c_str()), nullptr, Id(),
                                                 true);
    show();
}

void sendButtonAction(const Dictionary& specifier) {
    auto found = specifier.find("action");
    std::string action = found == specifier.end() ? "" : found->second.textOr("");
    Id controller = app().pane ? app().pane->controller : Id();
    SEL sel = objc::sel_registerName(action);
    if (action.empty() || !objc::respondsToSelector(controller, sel)) return;
    guarded([&] {
        if (action.find(':') == std::string::npos)
            objc::msgSend<void>(controller, sel);
        else
            objc::msgSend<void, Id>(controller, sel, foundation::box(Value(specifier)));
    });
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
    const Dictionary* specifier = specifierOf(cell);
    if (!specifier) return;
    switch (cell.kind) {
    case CellKind::Switch:
        return change(*specifier, Value(!cell.value.boolValue()));
    case CellKind::List:
        state.choices = cell.item;
        state.offset = 0;
        return show();
    case CellKind::Choice:
        return change(*specifier, settings::choose(*specifier, cell.value));
    case CellKind::Button:
        return sendButtonAction(*specifier);
    default:
        return;
    }
}

// A slider stores where the finger leaves it, once.
void sliderMoved(Id, SEL, Id sender) {
    auto slider = sender.as<UISlider>();
    const Cell* cell = slider ? cellNamed(settings::rowIdentifierOf(*slider)) : nullptr;
    const Dictionary* specifier = cell ? specifierOf(*cell) : nullptr;
    if (!specifier || slider->isTracking()) return;
    change(*specifier, settings::slid(*specifier, slider->value()));
}

// A time that is no HH:MM is not taken: the row shows what it held.
void fieldEdited(Id, SEL, Id sender) {
    auto field = sender.as<UITextField>();
    const Cell* cell = field ? cellNamed(settings::rowIdentifierOf(*field)) : nullptr;
    const Dictionary* specifier = cell ? specifierOf(*cell) : nullptr;
    if (!specifier) return;
    if (cell->kind == CellKind::Text) return change(*specifier, Value(field->text()));
    std::optional<foundation::Date> time = settings::typedTime(field->text());
    if (!time) return show();
    change(*specifier, Value(*time));
}

void goBack(Id, SEL) {
    App& state = app();
    if (state.choices)
        state.choices.reset();
    else
        state.pane.reset();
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

Id bundleOf(Id self, SEL) {
    auto controller = self.as<PSListController>();
    return controller ? Id(NSBundle::bundleWithPath(controller->bundlePath)) : Id();
}

} // namespace

void openSettingsList() {
    App& state = app();
    if (!state.target)
        state.target = objc::objc_getClass("PSUIPrefsListController")->createInstance();
    state.panes = settings::installedPanes();
    state.pane.reset();
    state.choices.reset();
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
    auto& runtime = objc::Runtime::shared();
    objc::Class list =
        runtime.registerClass("PSListController", "NSObject", objc::factoryFor<PSListController>());
    runtime.define(list, "bundle", &bundleOf, "@@:");
    runtime.define(list, "readPreferenceValue:", &readPreferenceValueMethod, "@@:@");
    objc::Class own = runtime.registerClass("PSUIPrefsListController", list);
    runtime.define(own, "cellTapped:", &cellTapped, "v@:@");
    runtime.define(own, "sliderMoved:", &sliderMoved, "v@:@");
    runtime.define(own, "fieldEdited:", &fieldEdited, "v@:@");
    runtime.define(own, "goBack", &goBack, "v@:");
    runtime.define(own, "tableDragged:", &tableDragged, "v@:@");
}

} // namespace frameworks
