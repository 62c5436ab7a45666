#pragma once

// Flipswitch: the device's system switches (Wi-Fi, Bluetooth…) and the panel that makes a button
// for each. `FSSwitchPanel sharedPanel`; `buttonForSwitchIdentifier:usingTemplate:` answers a
// button that shows the switch's glyph from the template bundle in its on or off look and flips the
// switch when tapped; its accessibility identifier is the switch identifier. An identifier the
// device does not know still gets a button, with the template's default glyph, and a tap on it
// changes nothing. `stateForSwitchIdentifier:` answers 1 for on, 0 for off (and for unknown
// switches); `setState:forSwitchIdentifier:` sets a known switch. `sortedSwitchIdentifiers`
// answers the device's switches, `titleForSwitchIdentifier:` the name a person reads ("Wi-Fi").

#include "platform/foundation/value.h"

#include <map>
#include <optional>
#include <string>

class UIView;

namespace frameworks {

// Where the device keeps its switches, as a device path: every process sees the same switches.
inline constexpr const char* kSwitchesDevicePath = "/.device/switches.json";

// Every switch of the device and whether it is on, by identifier.
std::map<std::string, bool> switchStates();
// None for a switch the device does not have.
std::optional<bool> switchState(const std::string& identifier);
// Answers NO, changing nothing, for a switch the device does not have.
bool setSwitchState(const std::string& identifier, bool on);

// The glyph file (a device path) a template bundle gives a switch in one state; empty when the
// bundle has none for it, nor a default one.
std::string switchGlyph(const foundation::Value& templateInfo, const std::string& bundlePath,
                        const std::string& identifier, bool on);

// What a switch's button (a view the panel made) toggles: the switch's identifier and the device
// path of the template bundle it draws its glyphs from. None for any other view.
struct SwitchToggle {
    std::string identifier;
    std::string bundlePath;
};
std::optional<SwitchToggle> switchToggleOf(const UIView& view);

// The panel and its buttons. A device starts with five switches: airplane mode off, Wi-Fi and
// Bluetooth on, Do Not Disturb and rotation lock off; a process without a device folder starts so.
void registerSwitchPanelClasses();

} // namespace frameworks
