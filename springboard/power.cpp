#include "springboard/power.h"

#include "springboard/system_version.h"

using objc::Id;

Id batterySaver() {
    return objc::msgSend<Id>(Id(objc::NSClassFromString("_CDBatterySaver")), "batterySaver");
}

bool lowPowerModeOn() {
    return objc::msgSend<int>(batterySaver(), "getPowerMode") == 1;
}

void toggleLowPowerMode() {
    Id saver = batterySaver();
    const int mode = objc::msgSend<int>(saver, "getPowerMode");
    objc::msgSend<objc::BOOL>(saver, "setMode:", mode == 0 ? 1 : 0);
}

bool setBrightness(float value, BKSDisplayBrightnessTransactionRef& transaction) {
    if (systemVersion() <= 8.0f) {
        Id screen = objc::msgSend<Id>(Id(objc::objc_getClass("UIScreen")), "mainScreen");
        objc::msgSend<void>(screen, "setBrightness:", static_cast<double>(value));
        return false;
    }
    if (!transaction) transaction = BKSDisplayBrightnessTransactionCreate(kCFAllocatorDefault);
    BKSDisplayBrightnessSet(value, 1);
    return true;
}

void setBrightnessFromSlider(const Id& slider, BKSDisplayBrightnessTransactionRef& transaction) {
    if (!setBrightness(objc::msgSend<float>(slider, "value"), transaction)) return;
    if (!objc::msgSend<objc::BOOL>(slider, "isTracking") && transaction) {
        CFRelease(transaction);
        transaction = nullptr;
    }
}
