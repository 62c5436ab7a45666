#pragma once

// SpringBoard's own classes, with the stock behaviour the device needs. A stock method records what
// SpringBoard did, for `show system`.
//
// Stock behaviour that Orlet meets: `batteryStatusDidChange:` activates a low-power alert item
// when the level falls to 20 % or to 10 % without a charger; `activateAlertItem:` presents an item
// (`willPresentAlertView:`), or keeps it until unlocking when the device is locked and the item's
// `shouldShowInLockScreen` answers NO, as the low-power item's does; the low-power item's
// presentation is SpringBoard's own low-battery alert.

#include "platform/foundation/environment.h"
#include "platform/runtime/objc.h"

#include <string>
#include <vector>

namespace frameworks {

class SpringBoardControl {
public:
    // What SpringBoard's stock methods did, in order ("handleMenuButtonEvent", …).
    static std::vector<std::string>& actions();
    // The application object of SpringBoard (`UIApplication sharedApplication` there).
    static objc::Id application();

    // The lock screen (`SBLockScreenManager`, or `SBAwayController` below 7.0). Unlocking shows
    // the alert items that waited for it.
    static bool locked();
    static void setLocked(bool locked);

    // SpringBoard is asked to show an alert item: its low-power alert or another one. Both go to
    // `activateAlertItem:` of the shared `SBAlertItemsController` as messages through the runtime.
    static void activateAlert(bool lowPower);
    // The presentation step of a low-power alert item: `willPresentAlertView:`.
    static void presentLowPowerAlert();
    // How many of SpringBoard's own low-battery alerts have been shown.
    static int stockAlerts();
};

// The one shared instance of a class (`sharedInstance`), made on first use.
objc::Id sharedInstanceOf(objc::Class cls);
objc::Id sharedInstanceMethod(objc::Id self, objc::SEL);

void registerSpringBoardClasses(const platform::Profile& profile);

} // namespace frameworks
