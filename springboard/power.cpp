#include "springboard/power.h"

#include "UIKit/UIKit.h"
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
        objc::UIScreen::mainScreen().setBrightness(static_cast<CGFloat>(value));
        return false;
    }
    if (!transaction) transaction = BKSDisplayBrightnessTransactionCreate(kCFAllocatorDefault);
    BKSDisplayBrightnessSet(value, 1);
    return true;
}

void setBrightnessFromSlider(const Id& slider, BKSDisplayBrightnessTransactionRef& transaction) {
    objc::UISlider control = slider;
    if (!setBrightness(control.value(), transaction)) return;
    if (!control.isTracking() && transaction) {
        CFRelease(transaction);
        transaction = nullptr;
    }
}
