#include "platform/uikit/UIDevice.h"
#include "springboard/tweak.h"

BKSDisplayBrightnessTransactionRef _transaction;

void removeAlert(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {
    if (orletAlert) objc::msgSend<void>(orletAlert, "_hideAlert");
}

void powerSavingModeSwitch(CFNotificationCenterRef, void*, CFStringRef, const void*,
                           CFDictionaryRef) {
    Id saver = objc::msgSend<Id>(Id(objc::NSClassFromString("_CDBatterySaver")), "batterySaver");
    int mode = objc::msgSend<int>(saver, "getPowerMode");
    objc::msgSend<objc::BOOL>(saver, "setMode:", mode == 0 ? 1 : 0);
}

// The banner's slider sends "%f" text; values of 1.0 and more are not taken, and the shared
// transaction stays open for the next change.
void changeBrightness(CFNotificationCenterRef, void*, CFStringRef, const void*,
                      CFDictionaryRef userInfo) {
    float value = foundation::unbox(userInfo).objectForKey("brightness").floatValue();
    if (!(static_cast<double>(value) < 1.0)) return;
    if (UIDevice::currentDevice()->systemVersion().floatValue() <= 8.0f) {
        Id screen = objc::msgSend<Id>(Id(objc::objc_getClass("UIScreen")), "mainScreen");
        objc::msgSend<void>(screen, "setBrightness:", static_cast<double>(value));
        return;
    }
    if (!_transaction) _transaction = BKSDisplayBrightnessTransactionCreate(kCFAllocatorDefault);
    BKSDisplayBrightnessSet(value, 1);
}

// A slider's changes share one transaction while the finger stays on it; the first change after
// the finger lifts ends it.
void adjustBrightnessFromSlider(Id slider) {
    float value = objc::msgSend<float>(slider, "value");
    if (UIDevice::currentDevice()->systemVersion().floatValue() <= 8.0f) {
        Id screen = objc::msgSend<Id>(Id(objc::objc_getClass("UIScreen")), "mainScreen");
        objc::msgSend<void>(screen, "setBrightness:", static_cast<double>(value));
        return;
    }
    if (!_transaction) _transaction = BKSDisplayBrightnessTransactionCreate(kCFAllocatorDefault);
    BKSDisplayBrightnessSet(value, 1);
    if (!objc::msgSend<objc::BOOL>(slider, "isTracking") && _transaction) {
        CFRelease(_transaction);
        _transaction = nullptr;
    }
}
