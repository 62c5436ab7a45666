#include "platform/frameworks/springboard/springboard.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/value.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/frameworks/services/battery_state.h"
#include "platform/frameworks/services/display_brightness.h"
#include "platform/frameworks/services/flipswitch.h"
#include "platform/frameworks/springboard/banner_controller.h"
#include "platform/frameworks/springboard/bulletinboard.h"
#include "platform/frameworks/springboard/longlook.h"
#include "platform/frameworks/springboard/low_power_alert.h"
#include "platform/uikit/UIApplication.h"

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

void did(std::string what) {
    SpringBoardControl::actions().push_back(std::move(what));
}

// SpringBoard's stock handling of the events Orlet can take over.
void handleMenuButtonEvent(Id, SEL) {
    did("handleMenuButtonEvent");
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
    SpringBoardControl::setLocked(true);
}
void simulateHomeButtonPress(Id, SEL) {
    did("simulateHomeButtonPress");
}
void batterySaverModeChanged(Id, SEL, int mode) {
    did("batterySaverModeChanged:" + std::to_string(mode));
}
void rotationDidChange(Id, SEL, long orientation, double, long) {
    did("interfaceOrientationDidChange:" + std::to_string(orientation));
    LongLookControl::interfaceDidRotate(orientation);
    LowPowerAlertControl::interfaceDidRotate(orientation);
}

struct SpringBoardState {
    bool locked = false;
    int stockAlerts = 0;
    std::int32_t lastLevel = 100;
    // Alert items that wait for the device to be unlocked, in activation order.
    std::vector<Id> waitingForUnlock;
};

SpringBoardState& state() {
    static SpringBoardState current;
    return current;
}

Id newInstanceOf(const char* className) {
    objc::Class cls = objc::objc_getClass(className);
    return cls ? cls->createInstance() : Id();
}

Id alertItemsController() {
    return objc::msgSend<Id>(Id(objc::objc_getClass("SBAlertItemsController")), "sharedInstance");
}

void sendIfAnswered(const Id& receiver, const char* selector, const Id& argument) {
    SEL sel = objc::sel_registerName(selector);
    if (objc::respondsToSelector(receiver, sel)) objc::msgSend<void>(receiver, sel, argument);
}

// The level falling to 20 % and again to 10 % without a charger raises the low-power alert.
void batteryStatusDidChange(Id, SEL, Id status) {
    did("batteryStatusDidChange");
    foundation::Value values = foundation::unbox(status);
    foundation::Value reported = values.objectForKey("CurrentCapacity");
    if (!reported.isNumber()) return;
    std::int32_t level = reported.intValue();
    bool charger = values.objectForKey("ExternalConnected").boolValue();
    std::int32_t before = std::exchange(state().lastLevel, level);
    bool crossed = (before > 20 && level <= 20) || (before > 10 && level <= 10);
    if (crossed && !charger)
        sendIfAnswered(alertItemsController(),
                       "activateAlertItem:", newInstanceOf("SBLowPowerAlertItem"));
}

void presentAlertItem(const Id& item) {
    sendIfAnswered(item, "willPresentAlertView:", Id());
}

void activateAlertItem(Id, SEL, Id item) {
    objc::Class cls = objc::object_getClass(item);
    did(std::string("activateAlertItem:") + objc::class_getName(cls));
    SEL inLockScreen = objc::sel_registerName("shouldShowInLockScreen");
    bool shownWhileLocked = !objc::respondsToSelector(item, inLockScreen) ||
                            objc::msgSend<objc::BOOL>(item, inLockScreen);
    if (state().locked && !shownWhileLocked)
        state().waitingForUnlock.push_back(item);
    else
        presentAlertItem(item);
}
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
    ++state().stockAlerts;
    LowPowerAlertControl::present(self);
}

bool inSpringBoard() {
    return platform::Environment::current().bundleIdentifier == "com.apple.springboard";
}
Id lockScreenManager(Id self, SEL) {
    return inSpringBoard() ? sharedInstanceOf(self.as<objc::ClassObject>().get()) : Id();
}
objc::BOOL isLocked(Id, SEL) {
    return state().locked;
}

std::map<objc::Class, Id>& sharedInstances() {
    static std::map<objc::Class, Id> instances;
    return instances;
}

struct ClassRow {
    const char* name;
    const char* superclass;
};

// Superclasses first; a row whose class the system lacks is skipped with its dependants.
constexpr ClassRow classRows[] = {
    {"SpringBoard", "UIApplication"},      {"SBAwayController", "NSObject"},
    {"SBLockScreenManager", "NSObject"},   {"SBAlertItemsController", "NSObject"},
    {"SBAlertItem", "NSObject"},           {"SBLowPowerAlertItem", "SBAlertItem"},
    {"SBWallpaperController", "NSObject"},
};

void define(const char* className, const char* selector, objc::IMP imp, const char* types) {
    if (objc::Class cls = objc::objc_getClass(className))
        objc::Runtime::shared().define(cls, selector, imp, types);
}

void defineShared(const char* className, const char* selector) {
    if (objc::Class cls = objc::objc_getClass(className))
        objc::Runtime::shared().defineClassMethod(cls, selector, &sharedInstanceMethod, "@@:");
}

} // namespace

Id sharedInstanceOf(objc::Class cls) {
    if (!cls) return Id();
    Id& instance = sharedInstances()[cls];
    if (!instance) instance = cls->createInstance();
    return instance;
}

Id sharedInstanceMethod(Id self, SEL) {
    return sharedInstanceOf(self.as<objc::ClassObject>().get());
}

std::vector<std::string>& SpringBoardControl::actions() {
    static std::vector<std::string> log;
    return log;
}

Id SpringBoardControl::application() {
    return UIApplication::sharedApplication();
}

bool SpringBoardControl::locked() {
    return state().locked;
}

void SpringBoardControl::setLocked(bool locked) {
    state().locked = locked;
    BulletinBoardControl::lockChanged(locked);
    // The low-power alert is not for the lock screen: locking puts it away.
    if (locked) {
        LowPowerAlertControl::dismiss();
        return;
    }
    std::vector<Id> waiting = std::exchange(state().waitingForUnlock, {});
    for (const Id& item : waiting)
        presentAlertItem(item);
}

void SpringBoardControl::activateAlert(bool lowPower) {
    Id item = newInstanceOf(lowPower ? "SBLowPowerAlertItem" : "SBAlertItem");
    sendIfAnswered(alertItemsController(), "activateAlertItem:", item);
}

void SpringBoardControl::presentLowPowerAlert() {
    presentAlertItem(newInstanceOf("SBLowPowerAlertItem"));
}

int SpringBoardControl::stockAlerts() {
    return state().stockAlerts;
}

void registerSpringBoardClasses(const platform::Profile& profile) {
    auto& runtime = objc::Runtime::shared();
    SpringBoardControl::actions().clear();
    sharedInstances().clear();
    state() = SpringBoardState{};
    const std::string& root = platform::Environment::current().deviceRoot;
    if (!root.empty())
        if (auto battery = readBatteryState(root)) state().lastLevel = battery->level;
    for (const ClassRow& row : classRows)
        if (platform::systemHasClass(profile, row.name) && objc::objc_getClass(row.superclass))
            runtime.registerClass(row.name, row.superclass);

    define("SpringBoard", "_handleMenuButtonEvent", &handleMenuButtonEvent, "v@:");
    define("SpringBoard", "_menuButtonWasHeld", &menuButtonWasHeld, "v@:");
    define("SpringBoard", "handleMenuDoubleTap", &handleMenuDoubleTap, "v@:");
    define("SpringBoard", "_simulateLockButtonPress", &simulateLockButtonPress, "v@:");
    define("SpringBoard", "_simulateHomeButtonPress", &simulateHomeButtonPress, "v@:");
    define("SpringBoard", "batteryStatusDidChange:", &batteryStatusDidChange, "v@:@");
    define("SpringBoard", "_batterySaverModeChanged:", &batterySaverModeChanged, "v@:i");
    define("SBWallpaperController",
           "activeInterfaceOrientationDidChangeToOrientation:willAnimateWithDuration:"
           "fromOrientation:",
           &rotationDidChange, "v@:qdq");
    define("SBAlertItemsController", "activateAlertItem:", &activateAlertItem, "v@:@");
    define("SBAlertItem", "shouldShowInLockScreen", &alertItemShouldShowInLockScreen, "c@:");
    define("SBAlertItem", "willPresentAlertView:", &alertItemWillPresentAlertView, "v@:@");
    define("SBLowPowerAlertItem", "shouldShowInLockScreen", &shouldShowInLockScreen, "c@:");
    define("SBLowPowerAlertItem", "willPresentAlertView:", &willPresentAlertView, "v@:@");
    LowPowerAlertControl::registerMethods();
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
    registerBulletinBoardClasses(profile);
    registerBannerControllerClasses(profile);
    registerBatterySaverClasses(profile);
    registerSwitchPanelClasses();
    registerLongLookClasses(profile);
    DisplayControl::reset();

    objc::Class application = objc::objc_getClass(
        platform::Environment::current().bundleIdentifier == "com.apple.springboard"
            ? "SpringBoard"
            : "UIApplication");
    UIApplication::setSharedApplication(application ? application->createInstance() : Id());
}

} // namespace frameworks
