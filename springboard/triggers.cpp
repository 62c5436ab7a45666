#include "dispatch/dispatch.h"
#include "springboard/alert_record.h"
#include "springboard/snapshot.h"
#include "springboard/state.h"
#include "springboard/system_version.h"
#include "springboard/tweak.h"
#include "springboard/wording.h"

using orlet::state;

namespace {

bool statusCarriesGauge() {
    return systemVersion() < 10.0f;
}

// A shown window follows the battery: fresh texts, charger state and figures.
void refreshShownAlert() {
    if (!state.orletAlert) return;
    const BatterySnapshot snapshot = state.snapshot;
    Id record = foundation::box(alertRecord(snapshot, composeTitles(snapshot)));
    objc::msgSend<void>(state.orletAlert, "updateData:", record);
}

// Looked up until the system has it, then kept.
bool isLowPowerAlertItem(const Id& item) {
    static objc::Class lowPowerItemClass = nullptr;
    if (!lowPowerItemClass) lowPowerItemClass = objc::objc_getClass("SBLowPowerAlertItem");
    return lowPowerItemClass && objc::isKindOfClass(item, lowPowerItemClass);
}

// At most once per SpringBoard run, whatever `showBanner` then does.
void noticeFullCharge() {
    static dispatch_once_t once;
    dispatch_once(&once, [] { showBanner(); });
}

void requestAlert() {
    state.shouldShowBanner = true;
    OrletAction();
}

} // namespace

objc::IMP orig_batterySaverModeChanged;
void hook_batterySaverModeChanged(Id self, SEL _cmd, int mode) {
    orig_batterySaverModeChanged.call<void>(self, _cmd, mode);
    refreshShownAlert();
}

objc::IMP orig_batteryStatusDidChange;
void hook_batteryStatusDidChange(Id self, SEL _cmd, Id status) {
    if (statusCarriesGauge()) sampleBatteryStatus(foundation::unbox(status));
    orig_batteryStatusDidChange.call<void>(self, _cmd, status);
    refreshShownAlert();
    if (state.snapshot.fullyCharged && state.settings.notifyWhenFull) noticeFullCharge();
}

// SpringBoard's low-power alert gives way to Orlet's; every other alert item is SpringBoard's.
objc::IMP orig_activateAlertItem;
void hook_activateAlertItem(Id self, SEL _cmd, Id item) {
    if (isLowPowerAlertItem(item)) {
        requestAlert();
        return;
    }
    orig_activateAlertItem.call<void>(self, _cmd, item);
}

objc::IMP orig_willPresentAlertView;
void hook_willPresentAlertView(Id, SEL, Id) {
    requestAlert();
}
