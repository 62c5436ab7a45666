#pragma once

// What the parts of the Orlet plug-in share: its process-wide values (state.h), the replacements
// and added methods the start-up routine installs (each replacement next to the slot that holds
// what it replaced, in the file of the part it belongs to), and the command handlers its observers
// call.

#include "CoreFoundation/CoreFoundation.h"
#include "objc/runtime.h"
#include "springboard/state.h"
#include "springboard/wording.h"

#include <functional>
#include <string>

using objc::Id;
using objc::SEL;

// Bulletin banner.
extern objc::IMP orig_sectionIconImageWithFormat;
Id hook_sectionIconImageWithFormat(Id self, SEL _cmd, int format);
void showBanner();
// Publishes a bulletin of `wording`'s texts (`titleB`, `messageB`).
void presentController(const AlertWording& wording);
std::string getUUID();
Id notificationController();
// Runs `block` once on the main queue `seconds` from now, never inside this call.
void dispatchAfter(double seconds, std::function<void()> block);
void dismissBanner(CFNotificationCenterRef = nullptr, void* = nullptr, CFStringRef = nullptr,
                   const void* = nullptr, CFDictionaryRef = nullptr);

// SpringBoard behaviour: rotation, buttons, the stock alert's lock-screen rule, added methods.
extern objc::IMP orig_activeInterfaceOrientationDidChange;
void hook_activeInterfaceOrientationDidChange(Id self, SEL _cmd, long orientation, double duration,
                                              long fromOrientation);
void SpringBoard_orientationChange(Id self, SEL _cmd, Id notification);
void SpringBoard_adjustBrightness(Id self, SEL _cmd, Id slider);
void SpringBoard_powerSavingMode(Id self, SEL _cmd);
extern objc::IMP orig_handleMenuButtonEvent;
void hook_handleMenuButtonEvent(Id self, SEL _cmd);
extern objc::IMP orig_menuButtonWasHeld;
void hook_menuButtonWasHeld(Id self, SEL _cmd);
extern objc::IMP orig_handleMenuDoubleTap;
void hook_handleMenuDoubleTap(Id self, SEL _cmd);
extern objc::IMP orig_simulateLockButtonPress;
void hook_simulateLockButtonPress(Id self, SEL _cmd);
extern objc::IMP orig_simulateHomeButtonPress;
void hook_simulateHomeButtonPress(Id self, SEL _cmd);
extern objc::IMP orig_shouldShowInLockScreen;
objc::BOOL hook_shouldShowInLockScreen(Id self, SEL _cmd);

// Alert triggers: battery and Low Power Mode changes, the stock low-power alert item.
extern objc::IMP orig_batterySaverModeChanged;
void hook_batterySaverModeChanged(Id self, SEL _cmd, int mode);
extern objc::IMP orig_batteryStatusDidChange;
void hook_batteryStatusDidChange(Id self, SEL _cmd, Id status);
extern objc::IMP orig_activateAlertItem;
void hook_activateAlertItem(Id self, SEL _cmd, Id item);
extern objc::IMP orig_willPresentAlertView;
void hook_willPresentAlertView(Id self, SEL _cmd, Id alertView);

// The long look on iOS 10.
void LongLook_adjustBrightness(Id self, SEL _cmd, Id slider);
extern objc::IMP orig_viewWillLayoutSubviews;
void hook_viewWillLayoutSubviews(Id self, SEL _cmd);

// Commands. The brightness command, SpringBoard's added `adjustBrightness:` and the long look's
// slider share one brightness transaction (`orlet::state._transaction`).
void removeAlert(CFNotificationCenterRef = nullptr, void* = nullptr, CFStringRef = nullptr,
                 const void* = nullptr, CFDictionaryRef = nullptr);
void powerSavingModeSwitch(CFNotificationCenterRef = nullptr, void* = nullptr,
                           CFStringRef = nullptr, const void* = nullptr, CFDictionaryRef = nullptr);
void changeBrightness(CFNotificationCenterRef center, void* observer, CFStringRef name,
                      const void* object, CFDictionaryRef userInfo);
// What a brightness slider's change does, with the shared transaction: SpringBoard's added
// `adjustBrightness:` and the long look's.
void adjustBrightnessFromSlider(Id slider);

// Presentation of a due alert: the window or the banner.
void showAlert();
bool isLocked();
void OrletAction(CFNotificationCenterRef = nullptr, void* = nullptr, CFStringRef = nullptr,
                 const void* = nullptr, CFDictionaryRef = nullptr);

// Start-up: the settings, then (when enabled) the hook table, the debug line and the observers.
void OrletStartup();
// The Activator listener's class-load work: it registers itself whatever the settings say.
void OrletActivatorLoad();
