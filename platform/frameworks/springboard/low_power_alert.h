#pragma once

// SpringBoard's own low-battery alert, as the platform draws it: the screen dimmed behind a
// rounded card that says "Low Battery" and how much is left, with two buttons under it. "Close"
// puts it away; "Low Power Mode" switches Low Power Mode on and puts it away. It is what the stock
// presentation of `SBLowPowerAlertItem` (`willPresentAlertView:`) shows, so a device without Orlet,
// or with Orlet disabled, shows it where Orlet would show its own.
//
// The alert is a window of SpringBoard's at the alert level; its buttons send `dismiss` and
// `_enableLowPowerMode` to the alert item through the runtime, as any control's actions go.

#include "platform/runtime/objc.h"

namespace frameworks {

class StockLowPowerAlert final {
public:
    // The item's alert comes on screen for the battery's level now, in front of an earlier one,
    // which goes.
    static void present(const objc::Id& item);
    // The alert leaves the screen, as when the device locks.
    static void dismiss();
    // Whether the alert is on screen.
    static bool shown();
    // The alert follows the interface when it turns (SpringBoard's own rotation handling).
    static void interfaceDidRotate(long orientation);
    // No alert on screen; the item's methods defined on `SBLowPowerAlertItem`.
    static void registerMethods();
};

} // namespace frameworks
