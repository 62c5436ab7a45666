#pragma once

// SpringBoard's own classes, with the stock behaviour the device needs. A stock method records what
// SpringBoard did, for `show system` (stock_actions.h).
//
// Stock behaviour that Orlet meets: `batteryStatusDidChange:` activates a low-power alert item
// when the level falls to 20 % or to 10 % without a charger; `activateAlertItem:` presents an item
// (`willPresentAlertView:`), or keeps it until unlocking when the device is locked and the item's
// `shouldShowInLockScreen` answers NO, as the low-power item's does; the low-power item's
// presentation is SpringBoard's own low-battery alert.

#include "platform/foundation/environment.h"
#include "platform/runtime/objc.h"

namespace frameworks {

// The lock screen (`SBLockScreenManager`, or `SBAwayController` below 7.0). Unlocking shows the
// alert items that waited for it.
bool springBoardLocked();
void setSpringBoardLocked(bool locked);

// SpringBoard is asked to show an alert item: its low-power alert or another one. Both go to
// `activateAlertItem:` of the shared `SBAlertItemsController` as messages through the runtime.
void activateAlert(bool lowPower);
// The presentation step of a low-power alert item: `willPresentAlertView:`.
void presentLowPowerAlertItem();
// How many of SpringBoard's own low-battery alerts have been shown.
int stockAlertCount();

// SpringBoard's own classes and its application object (`UIApplication sharedApplication`, a
// plain UIApplication in any other process), with no alert on screen and the lock screen down.
void registerSpringBoardClasses(const platform::Profile& profile);

} // namespace frameworks
