/*
 * Plays SpringBoard's stock side: C++ functions installed as Objective-C methods handle buttons,
 * battery reports, rotation and alert items. Registration resets the shared state and the action
 * log, creates the classes, attaches the functions and lastly makes the application object. A
 * battery report or `activateAlert` creates an item and sends it to the alert items controller,
 * which presents it or queues it until `setSpringBoardLocked(false)`. These hops go through
 * runtime messages, so a method replaced at run time takes part in them.
 */
#include "platform/frameworks/springboard/springboard.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/service_messages.h"
#include "platform/foundation/value.h"
#include "platform/frameworks/classes.h"
#include "platform/frameworks/services/battery_state.h"
#include "platform/frameworks/services/system_service.h"
#include "platform/frameworks/springboard/banner_controller.h"
#include "platform/frameworks/springboard/longlook.h"
#include "platform/frameworks/springboard/low_power_alert.h"
#include "platform/frameworks/springboard/stock_actions.h"
#include "platform/uikit/UIApplication.h"

#include <cstdio>

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

// Handlers call this before they act, so an event stands in the log ahead of what it causes.
void did(std::string what) {
    springBoardActions().push_back(std::move(what));
}

bool unlocksWithHomeButton() {
    int major = 0;
    // Reads the leading integer only: "10.2" gives 10 and unlocks, "9.3" gives 9 and does not.
    // Text without a leading number leaves 0, which counts as an older system.
    std::sscanf(platform::Environment::current().profile.systemVersion.c_str(), "%d", &major);
    return major >= 10;
}

// SpringBoard's stock handling of the events Orlet can take over.
// The home button puts away what lies over the screen, the front-most first: the long look, then
// Notification Centre. On the lock screen iOS 10 unlocks ("Press home to unlock"); earlier systems
// unlock with a swipe, so the press only wakes a screen that is awake already. Otherwise the app in
// front leaves for the home screen.
void handleMenuButtonEvent(Id, SEL) {
    did("handleMenuButtonEvent");
    // Each case returns, so one press undoes one layer: with the long look open over Notification
    // Centre, the first press closes only the long look.
    if (longLookOpen()) {
        closeLongLook();
        return;
    }
    if (notificationCentreOpen()) {
        setNotificationCentreOpen(false);
        return;
    }
    if (springBoardLocked()) {
        if (unlocksWithHomeButton()) setSpringBoardLocked(false);
        return;
    }
    platform::ServiceMessages::shared().send(kProcessManager, kHomeMessage, foundation::Value());
}
void menuButtonWasHeld(Id, SEL) {
    did("menuButtonWasHeld");
}
void handleMenuDoubleTap(Id, SEL) {
    did("handleMenuDoubleTap");
}
// The lock button locks the device, whatever was on screen.
void simulateLockButtonPress(Id, SEL) {
    did("simulateLockButtonPress");
    setSpringBoardLocked(true);
}
void simulateHomeButtonPress(Id, SEL) {
    did("simulateHomeButtonPress");
}
void batterySaverModeChanged(Id, SEL, int mode) {
    did("batterySaverModeChanged:" + std::to_string(mode));
}
// The duration and the previous orientation are ignored; the new orientation goes to both the long
// look and the low-power alert.
void rotationDidChange(Id, SEL, long orientation, double, long) {
    did("interfaceOrientationDidChange:" + std::to_string(orientation));
    turnLongLook(orientation);
    StockLowPowerAlert::interfaceDidRotate(orientation);
}

// One record for the whole process, replaced as a unit at registration, so a field added here is
// reset along with the others.
struct SpringBoardState {
    bool locked = false;
    int stockAlerts = 0;
    // Starting at 100 makes a first report of 20 or less count as a fall when no stored level was
    // read.
    std::int32_t lastLevel = 100;
    // Alert items that wait for the device to be unlocked, in activation order.
    std::vector<Id> waitingForUnlock;
};

SpringBoardState& springBoard() {
    static SpringBoardState current;
    return current;
}

Id alertItemsController() {
    return objc::msgSend<Id>(Id(objc::objc_getClass("SBAlertItemsController")), "sharedInstance");
}

// A receiver that does not implement the selector is passed over silently, so a missing method
// shows up as nothing happening.
void sendIfAnswered(const Id& receiver, const char* selector, const Id& argument) {
    SEL sel = objc::sel_registerName(selector);
    if (objc::respondsToSelector(receiver, sel)) objc::msgSend<void>(receiver, sel, argument);
}

// The level falling to 20 % and again to 10 % without a charger raises the low-power alert.
void batteryStatusDidChange(Id, SEL, Id status) {
    did("batteryStatusDidChange");
    foundation::Value values = foundation::unbox(status);
    foundation::Value reported = values.objectForKey("CurrentCapacity");
    // A report without a numeric capacity is dropped before `lastLevel` changes, so the next valid
    // one is still compared with the last known level.
    if (!reported.isNumber()) return;
    std::int32_t level = reported.intValue();
    bool charger = values.objectForKey("ExternalConnected").boolValue();
    // The level is stored even with a charger connected, which uses up the crossing: 21 to 20
    // while charging raises nothing, and a later report of 20 without the charger raises nothing
    // either.
    std::int32_t before = std::exchange(springBoard().lastLevel, level);
    // Comparing with the previous level gives one alert per threshold rather than one per report:
    // 21 to 20 alerts, 20 to 19 does not, 11 to 10 does. A drop from 25 to 8 passes both
    // thresholds but raises a single alert.
    bool crossed = (before > 20 && level <= 20) || (before > 10 && level <= 10);
    if (crossed && !charger)
        sendIfAnswered(alertItemsController(),
                       "activateAlertItem:", newInstanceOf("SBLowPowerAlertItem"));
}

void presentAlertItem(const Id& item) {
    // The alert view argument is empty; both stock implementations in this file ignore it.
    sendIfAnswered(item, "willPresentAlertView:", Id());
}

void activateAlertItem(Id, SEL, Id item) {
    objc::Class cls = objc::object_getClass(item);
    did(std::string("activateAlertItem:") + objc::class_getName(cls));
    SEL inLockScreen = objc::sel_registerName("shouldShowInLockScreen");
    // An item that does not implement `shouldShowInLockScreen` counts as allowed there, so only an
    // explicit NO makes it wait.
    bool shownWhileLocked = !objc::respondsToSelector(item, inLockScreen) ||
                            objc::msgSend<objc::BOOL>(item, inLockScreen);
    if (springBoard().locked && !shownWhileLocked)
        springBoard().waitingForUnlock.push_back(item);
    else
        presentAlertItem(item);
}
// The base item's answer; `SBLowPowerAlertItem` overrides it with NO below, which is what sends it
// to the waiting list.
objc::BOOL alertItemShouldShowInLockScreen(Id, SEL) {
    return objc::YES;
}
objc::BOOL shouldShowInLockScreen(Id, SEL) {
    return objc::NO;
}
void alertItemWillPresentAlertView(Id self, SEL, Id) {
    did(std::string("alertWillPresent:") + objc::class_getName(objc::object_getClass(self)));
}
// SpringBoard's own low-battery alert comes on screen.
void willPresentAlertView(Id self, SEL, Id) {
    did("lowPowerAlertWillPresent");
    // Counts presentations that reach this method, so an item that is still waiting for the unlock
    // is not included.
    ++springBoard().stockAlerts;
    StockLowPowerAlert::present(self);
}

bool inSpringBoard() {
    return platform::Environment::current().bundleIdentifier == "com.apple.springboard";
}
// Serves as a class method of both lock screen classes: `self` is the class that received the
// message, so each answers with its own shared instance. Outside SpringBoard the answer is nil.
Id lockScreenManager(Id self, SEL) {
    return inSpringBoard() ? sharedInstanceOf(self.as<objc::ClassObject>().get()) : Id();
}
objc::BOOL isLocked(Id, SEL) {
    return springBoard().locked;
}

constexpr ClassRow springBoardClassRows[] = {
    {"SpringBoard", "UIApplication"},      {"SBAwayController", "NSObject"},
    {"SBLockScreenManager", "NSObject"},   {"SBAlertItemsController", "NSObject"},
    {"SBAlertItem", "NSObject"},           {"SBLowPowerAlertItem", "SBAlertItem"},
    {"SBWallpaperController", "NSObject"},
};

// Skipping a class the runtime lacks lets one list of definitions serve systems with different
// classes. The type string encodes the return value, self, the selector and then the arguments,
// and has to agree with the function's signature.
void defineIfPresent(const char* className, const char* selector, objc::IMP imp,
                     const char* types) {
    if (objc::Class cls = objc::objc_getClass(className))
        objc::Runtime::shared().define(cls, selector, imp, types);
}

void defineShared(const char* className, const char* selector) {
    if (objc::Class cls = objc::objc_getClass(className))
        objc::Runtime::shared().defineClassMethod(cls, selector, &sharedInstanceMethod, "@@:");
}

} // namespace

bool springBoardLocked() {
    return springBoard().locked;
}

void setSpringBoardLocked(bool locked) {
    // The flag is set before anything else runs, so code reached from here already sees the new
    // lock state.
    springBoard().locked = locked;
    lockScreenChanged(locked);
    // The low-power alert is not for the lock screen: locking puts it away.
    if (locked) {
        StockLowPowerAlert::dismiss();
        return;
    }
    // The list is emptied before any item is presented. An item queued during the loop therefore
    // lands in a fresh list instead of invalidating this iteration, and no item is shown twice.
    std::vector<Id> waiting = std::exchange(springBoard().waitingForUnlock, {});
    for (const Id& item : waiting)
        presentAlertItem(item);
}

void activateAlert(bool lowPower) {
    Id item = newInstanceOf(lowPower ? "SBLowPowerAlertItem" : "SBAlertItem");
    sendIfAnswered(alertItemsController(), "activateAlertItem:", item);
}

void presentLowPowerAlertItem() {
    // Goes straight to the presentation, past `activateAlertItem:`, so the lock state is not
    // consulted and nothing is queued.
    presentAlertItem(newInstanceOf("SBLowPowerAlertItem"));
}

int stockAlertCount() {
    return springBoard().stockAlerts;
}

void registerSpringBoardClasses(const platform::Profile& profile) {
    auto& runtime = objc::Runtime::shared();
    springBoardActions().clear();
    // Drops items still waiting from an earlier setup, along with the alert count and the lock
    // flag.
    springBoard() = SpringBoardState{};
    const std::string& root = platform::Environment::current().deviceRoot;
    // Starting from the stored level keeps the first report from looking like a fall from 100:
    // with 18 stored, a report of 17 raises no alert. Without a stored state, 100 stays.
    if (!root.empty())
        if (auto battery = readBatteryState(root)) springBoard().lastLevel = battery->level;
    // Has to come before the definitions below, which look each class up by name and skip those
    // not found.
    registerClassRows(profile, springBoardClassRows);

    defineIfPresent("SpringBoard", "_handleMenuButtonEvent", &handleMenuButtonEvent, "v@:");
    defineIfPresent("SpringBoard", "_menuButtonWasHeld", &menuButtonWasHeld, "v@:");
    defineIfPresent("SpringBoard", "handleMenuDoubleTap", &handleMenuDoubleTap, "v@:");
    defineIfPresent("SpringBoard", "_simulateLockButtonPress", &simulateLockButtonPress, "v@:");
    defineIfPresent("SpringBoard", "_simulateHomeButtonPress", &simulateHomeButtonPress, "v@:");
    defineIfPresent("SpringBoard", "batteryStatusDidChange:", &batteryStatusDidChange, "v@:@");
    defineIfPresent("SpringBoard", "_batterySaverModeChanged:", &batterySaverModeChanged, "v@:i");
    defineIfPresent("SBWallpaperController",
                    "activeInterfaceOrientationDidChangeToOrientation:willAnimateWithDuration:"
                    "fromOrientation:",
                    &rotationDidChange, "v@:qdq");
    // Methods on `SBAlertItem` are inherited; the low-power item then gets its own versions of the
    // same two selectors, which do not call the base ones.
    defineIfPresent("SBAlertItemsController", "activateAlertItem:", &activateAlertItem, "v@:@");
    defineIfPresent("SBAlertItem", "shouldShowInLockScreen", &alertItemShouldShowInLockScreen,
                    "c@:");
    defineIfPresent("SBAlertItem", "willPresentAlertView:", &alertItemWillPresentAlertView, "v@:@");
    defineIfPresent("SBLowPowerAlertItem", "shouldShowInLockScreen", &shouldShowInLockScreen,
                    "c@:");
    defineIfPresent("SBLowPowerAlertItem", "willPresentAlertView:", &willPresentAlertView, "v@:@");
    StockLowPowerAlert::registerMethods();
    for (const char* name : {"SBWallpaperController", "SBAlertItemsController"})
        defineShared(name, "sharedInstance");
    if (objc::Class manager = objc::objc_getClass("SBLockScreenManager")) {
        runtime.defineClassMethod(manager, "sharedInstanceIfExists", &lockScreenManager, "@@:");
        runtime.define(manager, "isUILocked", &isLocked, "c@:");
    }
    if (objc::Class away = objc::objc_getClass("SBAwayController")) {
        runtime.defineClassMethod(away, "sharedAwayController", &lockScreenManager, "@@:");
        runtime.define(away, "isLocked", &isLocked, "c@:");
    }
    objc::Class application = objc::objc_getClass(
        platform::Environment::current().bundleIdentifier == "com.apple.springboard"
            ? "SpringBoard"
            : "UIApplication");
    UIApplication::setSharedApplication(application ? application->createInstance() : Id());
}

} // namespace frameworks
