#include "CoreFoundation/CFBridging.h"
#include "springboard/power.h"
#include "springboard/state.h"
#include "springboard/tweak.h"

void removeAlert(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {
    const Id& alert = orlet::state.orletAlert;
    if (alert) objc::msgSend<void>(alert, "_hideAlert");
}

void powerSavingModeSwitch(CFNotificationCenterRef, void*, CFStringRef, const void*,
                           CFDictionaryRef) {
    toggleLowPowerMode();
}

// The banner's slider sends "%f" text; values of 1.0 and more are not taken, and the shared
// transaction stays open for the next change.
void changeBrightness(CFNotificationCenterRef, void*, CFStringRef, const void*,
                      CFDictionaryRef userInfo) {
    float value = foundation::unbox(objc::bridge(userInfo)).objectForKey("brightness").floatValue();
    if (!(static_cast<double>(value) < 1.0)) return;
    setBrightness(value, orlet::state._transaction);
}

void adjustBrightnessFromSlider(Id slider) {
    setBrightnessFromSlider(slider, orlet::state._transaction);
}
