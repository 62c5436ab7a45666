#include "springboard/tweak.h"

IMP orig_activeInterfaceOrientationDidChange;
void hook_activeInterfaceOrientationDidChange(Id self, SEL _cmd, long orientation, double duration,
                                              long fromOrientation) {
    orig_activeInterfaceOrientationDidChange.call<void>(self, _cmd, orientation, duration,
                                                        fromOrientation);
}

void SpringBoard_orientationChange(Id, SEL, Id) {}
void SpringBoard_adjustBrightness(Id, SEL, Id) {}
void SpringBoard_powerSavingMode(Id, SEL) {}

IMP orig_handleMenuButtonEvent;
void hook_handleMenuButtonEvent(Id self, SEL _cmd) {
    orig_handleMenuButtonEvent.call<void>(self, _cmd);
}

IMP orig_menuButtonWasHeld;
void hook_menuButtonWasHeld(Id self, SEL _cmd) {
    orig_menuButtonWasHeld.call<void>(self, _cmd);
}

IMP orig_handleMenuDoubleTap;
void hook_handleMenuDoubleTap(Id self, SEL _cmd) {
    orig_handleMenuDoubleTap.call<void>(self, _cmd);
}

IMP orig_simulateLockButtonPress;
void hook_simulateLockButtonPress(Id self, SEL _cmd) {
    orig_simulateLockButtonPress.call<void>(self, _cmd);
}

IMP orig_simulateHomeButtonPress;
void hook_simulateHomeButtonPress(Id self, SEL _cmd) {
    orig_simulateHomeButtonPress.call<void>(self, _cmd);
}

IMP orig_shouldShowInLockScreen;
objc::BOOL hook_shouldShowInLockScreen(Id self, SEL _cmd) {
    return orig_shouldShowInLockScreen.call<objc::BOOL>(self, _cmd);
}
