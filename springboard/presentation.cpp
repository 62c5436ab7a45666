#include "UIKit/UIApplication.h"
#include "springboard/OrletAlert.h"
#include "springboard/alert_record.h"
#include "springboard/snapshot.h"
#include "springboard/state.h"
#include "springboard/system_version.h"
#include "springboard/tweak.h"
#include "springboard/wording.h"

using orlet::state;

namespace {

enum BannerMode : std::int64_t { AlertWindow = 0, BannerBulletin = 1, HoldBack = 2 };

bool samplesGauge() {
    return systemVersion() >= 10.0f;
}

// The alert window's completion. A window hidden twice reports twice, and the second report may
// come after a newer window has taken its place: only the window still held may clear the state.
objc::Block<void()> completionFor(const Id& window) {
    return [shown = objc::WeakId(window)] {
        Id window = shown.lock();
        if (!window || !(window == state.orletAlert)) return;
        state.orletAlert = Id();
        state.active = false;
    };
}

// Routes a due alert; answers whether it is delivered (or dropped) rather than held back.
bool deliver() {
    const std::int64_t bannerMode = state.settings.bannerMode;
    if (bannerMode == AlertWindow && !isLocked()) {
        showAlert();
        return true;
    }
    if (bannerMode == BannerBulletin) {
        showBanner();
        return true;
    }
    if (bannerMode == HoldBack) return false;
    return true;
}

} // namespace

bool isLocked() {
    if (objc::Class away = objc::objc_getClass("SBAwayController"))
        return objc::msgSend<objc::BOOL>(objc::msgSend<Id>(Id(away), "sharedAwayController"),
                                         "isLocked");
    Id manager =
        objc::msgSend<Id>(Id(objc::objc_getClass("SBLockScreenManager")), "sharedInstanceIfExists");
    return objc::msgSend<objc::BOOL>(manager, "isUILocked");
}

void showAlert() {
    const BatterySnapshot snapshot = state.snapshot;
    const AlertWording wording = composeTitles(snapshot);
    if (state.active || isLocked()) return;
    long orientation =
        objc::msgSend<long>(objc::UIApplication::sharedApplication(), "activeInterfaceOrientation");
    Id record = foundation::box(alertRecord(snapshot, wording));
    // The class is made as the plug-in loads; made again if the platform was set up afresh since.
    OrletAlert::registerClass();
    OrletAlert window = objc::alloc<OrletAlert>().initWithData(record, orientation);
    // Without a window there is nothing to wait for: the next due alert may try again.
    if (!window) return;
    state.orletAlert = window;
    state.active = true;
    window.setCompletion(completionFor(window));
    window._showAlert();
}

void OrletAction(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {
    try {
        if (samplesGauge()) sampleBatteryGauge();
        if (!state.shouldShowBanner) return;
        if (!deliver()) return;
        state.shouldShowBanner = false;
        // Due while locked: it stays due for the next call made while unlocked.
        if (state.settings.bannerMode == AlertWindow && isLocked()) state.shouldShowBanner = true;
    } catch (...) {
        // A failure to sample or present ends the call; the alert stays as due as it was.
    }
}
