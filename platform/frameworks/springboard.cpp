/*
 * Registers SpringBoard's classes with the Objective-C runtime and gives them stock method bodies,
 * many of which just add a line to a shared log that SpringBoardControl::actions hands out.
 * registerSpringBoardClasses drives it all: it resets the log and the shared instances, registers
 * the classes the profile has, attaches the methods, then creates the application object. That
 * order matters, because methods are attached by looking up a class by name and are skipped when
 * it is not registered.
 */
#include "platform/frameworks/springboard.h"

#include "platform/foundation/value.h"
#include "platform/platform.h"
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
void simulateLockButtonPress(Id, SEL) {
    did("simulateLockButtonPress");
}
void simulateHomeButtonPress(Id, SEL) {
    did("simulateHomeButtonPress");
}
void batteryStatusDidChange(Id, SEL, Id) {
    did("batteryStatusDidChange");
}
// The mode becomes part of the entry, as in "batterySaverModeChanged:1".
void batterySaverModeChanged(Id, SEL, int mode) {
    did("batterySaverModeChanged:" + std::to_string(mode));
}
// Only the new orientation is logged; the duration and the previous orientation are taken to match
// the selector's three arguments.
void rotationDidChange(Id, SEL, long orientation, double, long) {
    did("interfaceOrientationDidChange:" + std::to_string(orientation));
}
// Logs the class of the object passed in, so a subclass appears under its own name, such as
// "activateAlertItem:SBLowPowerAlertItem".
void activateAlertItem(Id, SEL, Id item) {
    objc::Class cls = objc::object_getClass(item);
    did(std::string("activateAlertItem:") + objc::class_getName(cls));
}
objc::BOOL shouldShowInLockScreen(Id, SEL) {
    return objc::NO;
}
void willPresentAlertView(Id, SEL, Id) {
    did("lowPowerAlertWillPresent");
}
// Answers nil for any format.
Id sectionIconImageWithFormat(Id, SEL, int) {
    return Id();
}
void viewWillLayoutSubviews(Id, SEL) {}

// One shared instance per class, made on first use.
std::map<objc::Class, Id>& sharedInstances() {
    static std::map<objc::Class, Id> instances;
    return instances;
}

// In a class method `self` is the class that got the message. Instances are keyed by it, so a
// subclass that inherits the method gets an instance of its own. A receiver that is not a class
// answers nil.
Id sharedInstanceOf(Id self) {
    auto* cls = self.as<objc::ClassObject>().get();
    if (!cls) return Id();
    // The lookup inserts an empty entry for a new class, and the reference lets the next line fill
    // it in place.
    Id& instance = sharedInstances()[cls];
    if (!instance) instance = cls->createInstance();
    return instance;
}
Id sharedInstance(Id self, SEL) {
    return sharedInstanceOf(self);
}

struct ClassRow {
    const char* name;
    const char* superclass;
};

// Superclasses first; a row whose class the system lacks is skipped with its dependants.
constexpr ClassRow classRows[] = {
    {"SpringBoard", "UIApplication"},
    {"SBAwayController", "NSObject"},
    {"SBLockScreenManager", "NSObject"},
    {"SBAlertItemsController", "NSObject"},
    {"SBAlertItem", "NSObject"},
    {"SBLowPowerAlertItem", "SBAlertItem"},
    {"SBWallpaperController", "NSObject"},
    {"SBBannerController", "NSObject"},
    {"SBBulletinBannerController", "NSObject"},
    {"SBChevronView", "NSObject"},
    {"SBUIChevronView", "NSObject"},
    {"BBBulletinRequest", "NSObject"},
    {"BBAction", "NSObject"},
    {"BBAppearance", "NSObject"},
    {"NCNotificationLongLookViewController", "UIViewController"},
    {"_NCNotificationViewControllerView", "NSObject"},
    {"UIInterfaceAction", "NSObject"},
    {"_CDBatterySaver", "NSObject"},
};

// Does nothing when the class is not registered, so callers need not check the profile. `types`
// has to agree with the function's signature: "v@:i" is a void result, the receiver, the selector
// and one int.
void define(const char* className, const char* selector, objc::IMP imp, const char* types) {
    if (objc::Class cls = objc::objc_getClass(className))
        objc::Runtime::shared().define(cls, selector, imp, types);
}

// Attaches to the class itself and not to its instances, so the message is sent to the class.
void defineShared(const char* className, const char* selector) {
    if (objc::Class cls = objc::objc_getClass(className))
        objc::Runtime::shared().defineClassMethod(cls, selector, &sharedInstance, "@@:");
}

} // namespace

// The reference is to the log itself, so a caller can clear it as well as read it.
std::vector<std::string>& SpringBoardControl::actions() {
    static std::vector<std::string> log;
    return log;
}

Id SpringBoardControl::application() {
    return UIApplication::sharedApplication();
}

// The outside superclasses, NSObject, UIApplication and UIViewController, must be registered
// before this runs, or the rows that name them are skipped.
void registerSpringBoardClasses(const platform::Profile& profile) {
    auto& runtime = objc::Runtime::shared();
    SpringBoardControl::actions().clear();
    // Instances kept from an earlier registration are dropped, so the next request for one creates
    // it anew.
    sharedInstances().clear();
    // The superclass lookup is what skips dependants: if SBAlertItem was not registered,
    // SBLowPowerAlertItem finds no superclass and is left out too.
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
    // The adjacent literals join into one selector. Its three colons match "qdq": a long, a double
    // and a long.
    define("SBWallpaperController",
           "activeInterfaceOrientationDidChangeToOrientation:willAnimateWithDuration:"
           "fromOrientation:",
           &rotationDidChange, "v@:qdq");
    define("SBAlertItemsController", "activateAlertItem:", &activateAlertItem, "v@:@");
    define("SBLowPowerAlertItem", "shouldShowInLockScreen", &shouldShowInLockScreen, "c@:");
    define("SBLowPowerAlertItem", "willPresentAlertView:", &willPresentAlertView, "v@:@");
    define("BBBulletinRequest", "sectionIconImageWithFormat:", &sectionIconImageWithFormat, "@@:i");
    define("NCNotificationLongLookViewController", "viewWillLayoutSubviews",
           &viewWillLayoutSubviews, "v@:");
    for (const char* name : {"SBWallpaperController", "SBAlertItemsController",
                             "SBBannerController", "SBBulletinBannerController"})
        defineShared(name, "sharedInstance");

    // SpringBoard's own process gets a SpringBoard object and any other process a plain
    // UIApplication. If the chosen class is not registered, the shared application is set to nil.
    objc::Class application = objc::objc_getClass(
        platform::Environment::current().bundleIdentifier == "com.apple.springboard"
            ? "SpringBoard"
            : "UIApplication");
    UIApplication::setSharedApplication(application ? application->createInstance() : Id());
}

} // namespace frameworks
