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

namespace {

// Up to 8.0 the screen's own setter; later systems set it under the shared transaction, opened
// when there is none. Answers whether the transaction was used.
bool setBrightnessSharingTransaction(float value) {
    if (UIDevice::currentDevice()->systemVersion().floatValue() <= 8.0f) {
        Id screen = objc::msgSend<Id>(Id(objc::objc_getClass("UIScreen")), "mainScreen");
        objc::msgSend<void>(screen, "setBrightness:", static_cast<double>(value));
        return false;
    }
    if (!_transaction) _transaction = BKSDisplayBrightnessTransactionCreate(kCFAllocatorDefault);
    BKSDisplayBrightnessSet(value, 1);
    return true;
}

} // namespace

// The banner's slider sends "%f" text; values of 1.0 and more are not taken, and the shared
// transaction stays open for the next change.
void changeBrightness(CFNotificationCenterRef, void*, CFStringRef, const void*,
                      CFDictionaryRef userInfo) {
    float value = foundation::unbox(userInfo).objectForKey("brightness").floatValue();
    if (!(static_cast<double>(value) < 1.0)) return;
    setBrightnessSharingTransaction(value);
}

// A slider's changes share one transaction while the finger stays on it; the first change after
// the finger lifts ends it.
void adjustBrightnessFromSlider(Id slider) {
    if (!setBrightnessSharingTransaction(objc::msgSend<float>(slider, "value"))) return;
    if (!objc::msgSend<objc::BOOL>(slider, "isTracking") && _transaction) {
        CFRelease(_transaction);
        _transaction = nullptr;
    }
}
