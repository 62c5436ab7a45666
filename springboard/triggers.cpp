#include "springboard/tweak.h"

IMP orig_batterySaverModeChanged;
void hook_batterySaverModeChanged(Id self, SEL _cmd, int mode) {
    orig_batterySaverModeChanged.call<void>(self, _cmd, mode);
}

IMP orig_batteryStatusDidChange;
void hook_batteryStatusDidChange(Id self, SEL _cmd, Id status) {
    orig_batteryStatusDidChange.call<void>(self, _cmd, status);
}

IMP orig_activateAlertItem;
void hook_activateAlertItem(Id self, SEL _cmd, Id item) {
    orig_activateAlertItem.call<void>(self, _cmd, item);
}

IMP orig_willPresentAlertView;
void hook_willPresentAlertView(Id self, SEL _cmd, Id alertView) {
    orig_willPresentAlertView.call<void>(self, _cmd, alertView);
}
