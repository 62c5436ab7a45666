#include "UIKit/UIApplication.h"
#include "dispatch/dispatch.h"
#include "springboard/state.h"
#include "springboard/tweak.h"

using orlet::state;

// The window turns after SpringBoard has finished turning, with whatever window is up by then.
objc::IMP orig_activeInterfaceOrientationDidChange;
void hook_activeInterfaceOrientationDidChange(Id self, SEL _cmd, long orientation, double duration,
                                              long fromOrientation) {
    orig_activeInterfaceOrientationDidChange.call<void>(self, _cmd, orientation, duration,
                                                        fromOrientation);
    if (!state.active || !state.orletAlert) return;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 0), dispatch_get_main_queue(), [orientation] {
        objc::msgSend<void>(state.orletAlert, "adjustViewForOrientation:animated:", orientation,
                            objc::YES);
    });
}

void SpringBoard_orientationChange(Id, SEL, Id) {
    if (!state.orletAlert) return;
    long orientation = objc::UIApplication::sharedApplication().statusBarOrientation();
    objc::msgSend<void>(state.orletAlert, "adjustViewForOrientation:animated:", orientation,
                        objc::YES);
}

void SpringBoard_adjustBrightness(Id, SEL, Id slider) {
    adjustBrightnessFromSlider(slider);
}

void SpringBoard_powerSavingMode(Id, SEL) {
    powerSavingModeSwitch();
}

// With a window up, the home button only puts it away; without one it is SpringBoard's.
objc::IMP orig_handleMenuButtonEvent;
void hook_handleMenuButtonEvent(Id self, SEL _cmd) {
    if (state.orletAlert) {
        removeAlert();
        return;
    }
    orig_handleMenuButtonEvent.call<void>(self, _cmd);
}

objc::IMP orig_menuButtonWasHeld;
void hook_menuButtonWasHeld(Id self, SEL _cmd) {
    removeAlert();
    orig_menuButtonWasHeld.call<void>(self, _cmd);
}

objc::IMP orig_handleMenuDoubleTap;
void hook_handleMenuDoubleTap(Id self, SEL _cmd) {
    removeAlert();
    orig_handleMenuDoubleTap.call<void>(self, _cmd);
}

objc::IMP orig_simulateLockButtonPress;
void hook_simulateLockButtonPress(Id self, SEL _cmd) {
    removeAlert();
    orig_simulateLockButtonPress.call<void>(self, _cmd);
}

objc::IMP orig_simulateHomeButtonPress;
void hook_simulateHomeButtonPress(Id self, SEL _cmd) {
    removeAlert();
    orig_simulateHomeButtonPress.call<void>(self, _cmd);
}

// The Orlet alert that replaces the stock one is shown on the lock screen too.
objc::IMP orig_shouldShowInLockScreen;
objc::BOOL hook_shouldShowInLockScreen(Id, SEL) {
    return objc::YES;
}
