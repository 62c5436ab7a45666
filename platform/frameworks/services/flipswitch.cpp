/*
 * Models a set of on/off switches and the buttons that show and flip them. Reads and changes by
 * identifier go through one map, which is refilled from the device folder at every access when the
 * process has one, so a change made by another process is seen. A change is written back, and then
 * every live button of that switch redraws itself from the map. Buttons come from the panel's
 * factory method, which resolves their glyphs from a template bundle and makes each the target of
 * its own tap.
 */
#include "platform/frameworks/services/flipswitch.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/device_state.h"
#include "platform/foundation/environment.h"
#include "platform/frameworks/classes.h"
#include "platform/uikit/UIButton.h"

#include <nlohmann/json.hpp>

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

// Used at setup and whenever the device folder holds no valid switch object; a stored object
// replaces this list entirely, so a switch it omits is unknown.
const std::map<std::string, bool> defaultSwitches = {
    {"com.a3tweaks.switch.airplane-mode", false}, {"com.a3tweaks.switch.wifi", true},
    {"com.a3tweaks.switch.bluetooth", true},      {"com.a3tweaks.switch.do-not-disturb", false},
    {"com.a3tweaks.switch.rotation-lock", false},
};

std::map<std::string, bool>& switchesInMemory() {
    static std::map<std::string, bool> switches;
    return switches;
}

// The switches are the device's, not one process's: a toggle in the notification extension flips
// what SpringBoard shows. They are kept in the device folder; a process without one keeps them in
// memory.
std::map<std::string, bool>& deviceSwitches() {
    std::map<std::string, bool>& switches = switchesInMemory();
    if (!platform::hasDeviceState()) return switches;
    nlohmann::json stored = nlohmann::json::parse(
        platform::readDeviceState(kSwitchesDevicePath).value_or(""), nullptr, false);
    if (!stored.is_object()) {
        switches = defaultSwitches;
        return switches;
    }
    // Each call refills the one shared map, so a reference to it stays usable but iterators from
    // an earlier call do not. Entries that are not booleans are dropped: {"a": true, "b": 3}
    // leaves just "a".
    switches.clear();
    for (const auto& [identifier, on] : stored.items())
        if (on.is_boolean()) switches[identifier] = on.get<bool>();
    return switches;
}

void storeSwitches(const std::map<std::string, bool>& switches) {
    platform::writeDeviceState(kSwitchesDevicePath, nlohmann::json(switches).dump() + "\n");
}

// A switch's button: it shows its switch's glyph for the state the switch is in, and a tap flips
// the switch. Every button of a switch follows it, however the switch changes.
class FSSwitchButton final : public UIButton {
public:
    static constexpr const char* className = "FSSwitchButton";

    std::string identifier;
    std::string bundlePath;
    std::string onGlyph;
    std::string offGlyph;

    void showState() {
        // An unknown switch shows the off glyph, and an empty path clears the image.
        const std::string& glyph = switchState(identifier).value_or(false) ? onGlyph : offGlyph;
        setImage(glyph.empty() ? nullptr : UIImage::imageWithContentsOfFile(glyph),
                 UIControlStateNormal);
    }
};

// Weak pointers, so the list does not keep a button alive once its other owners are gone; expired
// ones are removed at the next switch change.
std::vector<std::weak_ptr<FSSwitchButton>>& liveButtons() {
    static std::vector<std::weak_ptr<FSSwitchButton>> buttons;
    return buttons;
}

void showStateOfButtonsFor(const std::string& identifier) {
    auto& buttons = liveButtons();
    std::erase_if(buttons, [](const auto& button) { return button.expired(); });
    for (const auto& weak : buttons)
        if (auto button = weak.lock(); button && button->identifier == identifier)
            button->showState();
}

Id buttonForSwitchIdentifier(Id, SEL, Id identifier, Id templateBundle) {
    auto button = makeView<FSSwitchButton>();
    button->identifier = foundation::unbox(identifier).textOr("");
    button->setAccessibilityIdentifier(button->identifier);
    // Both paths are fixed here, so a later state change only picks between them. Without a
    // template bundle both stay empty and the button has no image.
    if (auto bundle = templateBundle.as<NSBundle>()) {
        const foundation::Value& info = bundle->infoDictionary();
        button->bundlePath = bundle->bundlePath();
        button->onGlyph = switchGlyph(info, button->bundlePath, button->identifier, true);
        button->offGlyph = switchGlyph(info, button->bundlePath, button->identifier, false);
    }
    button->showState();
    button->addTarget(Id(button), "_toggleState", UIControlEventTouchUpInside);
    liveButtons().push_back(button);
    return Id(button);
}

long stateForSwitchIdentifier(Id, SEL, Id identifier) {
    // An unknown switch reads 0, the same as one that is off.
    return switchState(foundation::unbox(identifier).textOr("")).value_or(false) ? 1 : 0;
}

void setStateForSwitchIdentifier(Id, SEL, long state, Id identifier) {
    // Any non-zero state means on; an unknown identifier changes nothing, and the caller is not
    // told.
    setSwitchState(foundation::unbox(identifier).textOr(""), state != 0);
}

// A tap flips the switch the button stands for.
void toggleSwitch(Id self, SEL) {
    // The inner test asks whether the switch exists, not whether it is on, so an off switch flips
    // as well and an unknown one is left alone.
    if (auto button = self.as<FSSwitchButton>())
        if (auto on = switchState(button->identifier)) setSwitchState(button->identifier, !*on);
}

Id switchIdentifier(Id self, SEL) {
    auto button = self.as<FSSwitchButton>();
    return button ? foundation::box(foundation::Value(button->identifier)) : Id();
}

// The device's switches by identifier, as an array of texts.
Id sortedSwitchIdentifiers(Id, SEL) {
    foundation::Array identifiers;
    // The map iterates in key order, which is what sorts the result: airplane-mode, bluetooth,
    // do-not-disturb, rotation-lock, wifi for the defaults.
    for (const auto& [identifier, on] : deviceSwitches())
        identifiers.emplace_back(identifier);
    return foundation::box(foundation::Value(std::move(identifiers)));
}

// A switch's name as a person reads it; none for a switch the device does not have.
Id titleForSwitchIdentifier(Id, SEL, Id identifier) {
    static const std::map<std::string, std::string> titles = {
        {"com.a3tweaks.switch.airplane-mode", "Airplane Mode"},
        {"com.a3tweaks.switch.wifi", "Wi-Fi"},
        {"com.a3tweaks.switch.bluetooth", "Bluetooth"},
        {"com.a3tweaks.switch.do-not-disturb", "Do Not Disturb"},
        {"com.a3tweaks.switch.rotation-lock", "Rotation Lock"},
    };
    std::string name = foundation::unbox(identifier).textOr("");
    if (!switchState(name)) return Id();
    auto title = titles.find(name);
    // A switch the device has but the table lacks is titled by its identifier.
    return foundation::box(foundation::Value(title != titles.end() ? title->second : name));
}

} // namespace

std::map<std::string, bool> switchStates() {
    return deviceSwitches();
}

std::optional<bool> switchState(const std::string& identifier) {
    const std::map<std::string, bool>& switches = deviceSwitches();
    auto found = switches.find(identifier);
    if (found == switches.end()) return std::nullopt;
    return found->second;
}

bool setSwitchState(const std::string& identifier, bool on) {
    std::map<std::string, bool>& switches = deviceSwitches();
    auto found = switches.find(identifier);
    if (found == switches.end()) return false;
    found->second = on;
    // With a device folder, the change must be stored before the buttons redraw, since each redraw
    // reads the file again and refills the map; in the other order they would show the old state.
    // The iterator must not be used after that redraw.
    storeSwitches(switches);
    showStateOfButtonsFor(identifier);
    return true;
}

std::optional<SwitchToggle> switchToggleOf(const UIView& view) {
    const auto* button = dynamic_cast<const FSSwitchButton*>(&view);
    if (!button) return std::nullopt;
    return SwitchToggle{button->identifier, button->bundlePath};
}

std::string switchGlyph(const foundation::Value& templateInfo, const std::string& bundlePath,
                        const std::string& identifier, bool on) {
    const char* state = on ? "on" : "off";
    // A lookup on none gives none, so the chain needs no checks between steps. The fallback
    // applies when the switch has no dictionary of its own; one with just an "on" entry gives an
    // empty path for off.
    foundation::Value glyph = templateInfo.objectForKey("Glyphs").objectForKey(identifier);
    if (!glyph.dictionary()) glyph = templateInfo.objectForKey("DefaultGlyph");
    std::string file = glyph.objectForKey(state).textOr("");
    // A glyph is a file of the bundle itself.
    if (file.empty() || file.find('/') != std::string::npos) return "";
    return platform::stringByAppendingPathComponent(bundlePath, file);
}

void registerSwitchPanelClasses() {
    // Memory starts from the defaults at each setup; switches stored in the device folder are not
    // touched and take over at the next access.
    switchesInMemory() = defaultSwitches;
    liveButtons().clear();
    auto& runtime = objc::Runtime::shared();
    objc::Class panel = runtime.registerClass("FSSwitchPanel", "NSObject");
    runtime.defineClassMethod(panel, "sharedPanel", &sharedInstanceMethod, "@@:");
    runtime.define(panel, "buttonForSwitchIdentifier:usingTemplate:", &buttonForSwitchIdentifier,
                   "@@:@@");
    runtime.define(panel, "stateForSwitchIdentifier:", &stateForSwitchIdentifier, "q@:@");
    runtime.define(panel, "setState:forSwitchIdentifier:", &setStateForSwitchIdentifier, "v@:q@");
    runtime.define(panel, "sortedSwitchIdentifiers", &sortedSwitchIdentifiers, "@@:");
    runtime.define(panel, "titleForSwitchIdentifier:", &titleForSwitchIdentifier, "@@:@");
    objc::Class button = runtime.registerClass(FSSwitchButton::className, UIButton::className,
                                               objc::factoryFor<FSSwitchButton>());
    runtime.define(button, "_toggleState", &toggleSwitch, "v@:");
    runtime.define(button, "switchIdentifier", &switchIdentifier, "@@:");
}

} // namespace frameworks
