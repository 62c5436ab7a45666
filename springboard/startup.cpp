#include "CoreFoundation/CFLog.h"
#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/NSString.h"
#include "springboard/settings.h"
#include "springboard/system_version.h"
#include "springboard/tweak.h"

namespace {

// Replace goes through MSHookMessageEx and fills the row's slot. Add goes through class_addMethod,
// which leaves a method the class itself already defines as it is.
enum class Kind { Replace, Add };

struct HookRow {
    const char* group;
    const char* className;
    const char* selector;
    Kind kind;
    objc::IMP implementation;
    objc::IMP* previous; // replace: the slot for what the class answered before
    const char* types;   // add: the type encoding
};

// Installed in this order; the Orlet10 rows only on iOS 10 and later. The table is made on first
// use: the start-up routine runs as the library loads, before its other initializers.
const std::vector<HookRow>& hookTable() {
    // Rows naming the same class stand together, which lets installGroup look it up once; a row
    // placed elsewhere still works at the cost of another lookup.
    static const std::vector<HookRow> rows = {
        {"Orlet", "BBBulletinRequest", "sectionIconImageWithFormat:", Kind::Replace,
         &hook_sectionIconImageWithFormat, &orig_sectionIconImageWithFormat, nullptr},
        {"Orlet", "SBWallpaperController",
         "activeInterfaceOrientationDidChangeToOrientation:willAnimateWithDuration:"
         "fromOrientation:",
         Kind::Replace, &hook_activeInterfaceOrientationDidChange,
         &orig_activeInterfaceOrientationDidChange, nullptr},
        {"Orlet", "SpringBoard", "orientationChange:", Kind::Add, &SpringBoard_orientationChange,
         nullptr, "v@:@"},
        {"Orlet", "SpringBoard", "adjustBrightness:", Kind::Add, &SpringBoard_adjustBrightness,
         nullptr, "v@:@"},
        {"Orlet", "SpringBoard", "_batterySaverModeChanged:", Kind::Replace,
         &hook_batterySaverModeChanged, &orig_batterySaverModeChanged, nullptr},
        {"Orlet", "SpringBoard", "batteryStatusDidChange:", Kind::Replace,
         &hook_batteryStatusDidChange, &orig_batteryStatusDidChange, nullptr},
        {"Orlet", "SpringBoard", "powerSavingMode", Kind::Add, &SpringBoard_powerSavingMode,
         nullptr, "v@:"},
        {"Orlet", "SpringBoard", "_handleMenuButtonEvent", Kind::Replace,
         &hook_handleMenuButtonEvent, &orig_handleMenuButtonEvent, nullptr},
        {"Orlet", "SpringBoard", "_menuButtonWasHeld", Kind::Replace, &hook_menuButtonWasHeld,
         &orig_menuButtonWasHeld, nullptr},
        {"Orlet", "SpringBoard", "handleMenuDoubleTap", Kind::Replace, &hook_handleMenuDoubleTap,
         &orig_handleMenuDoubleTap, nullptr},
        {"Orlet", "SpringBoard", "_simulateLockButtonPress", Kind::Replace,
         &hook_simulateLockButtonPress, &orig_simulateLockButtonPress, nullptr},
        {"Orlet", "SpringBoard", "_simulateHomeButtonPress", Kind::Replace,
         &hook_simulateHomeButtonPress, &orig_simulateHomeButtonPress, nullptr},
        {"Orlet", "SBAlertItemsController", "activateAlertItem:", Kind::Replace,
         &hook_activateAlertItem, &orig_activateAlertItem, nullptr},
        {"Orlet", "SBLowPowerAlertItem", "shouldShowInLockScreen", Kind::Replace,
         &hook_shouldShowInLockScreen, &orig_shouldShowInLockScreen, nullptr},
        {"Orlet", "SBLowPowerAlertItem", "willPresentAlertView:", Kind::Replace,
         &hook_willPresentAlertView, &orig_willPresentAlertView, nullptr},
        {"Orlet10", "NCNotificationLongLookViewController", "adjustBrightness:", Kind::Add,
         &LongLook_adjustBrightness, nullptr, "v@:@"},
        {"Orlet10", "NCNotificationLongLookViewController", "viewWillLayoutSubviews", Kind::Replace,
         &hook_viewWillLayoutSubviews, &orig_viewWillLayoutSubviews, nullptr},
    };
    return rows;
}

enum class Center { Darwin, Distributed };

struct ObserverRow {
    Center center;
    const char* name;
    CFNotificationCallback handler;
    // Counts for the distributed center only: the Darwin center has no suspension behaviors.
    long behavior;
};

// Darwin notifications carry no userInfo dictionary, so a handler that reads one has to be listed
// under the distributed center.
const ObserverRow observerTable[] = {
    {Center::Darwin, "com.brennix.OrletPrefs.Changed", &loadSettings,
     CFNotificationSuspensionBehaviorCoalesce},
    {Center::Darwin, "com.apple.springboard.screenchanged", &removeAlert, 0},
    {Center::Darwin, "com.brennix.OrletPrefs.PSM", &powerSavingModeSwitch, 0},
    {Center::Darwin, "com.brennix.OrletPrefs.Dismiss", &dismissBanner, 0},
    {Center::Darwin, "com.brennix.OrletPrefs.showAlert", &OrletAction, 0},
    {Center::Distributed, "com.brennix.OrletPrefs.Brightness", &changeBrightness,
     CFNotificationSuspensionBehaviorDeliverImmediately},
};

// The line number is a field of the log's text with a fixed value for each of the two lines, not
// this file's line: editing this file leaves what the log says as it is.
void OrletDebugLog(int line, const char* message) {
    CFLog(5, CFSTR("\x1b[1;36m[%s] \x1b[m\x1b[0;36m%s:%d\x1b[m \x1b[0;30;46m%s:\x1b[m %@"), "Orlet",
          "Tweak", line, "DEBUG", objc::Id(objc::NSString::stringWithUTF8String(message)));
}

// Installs the rows of one group; a class looked up once for the run of rows that name it.
void installGroup(std::string_view group) {
    const char* currentName = nullptr;
    objc::Class cls = nullptr;
    for (const HookRow& row : hookTable()) {
        if (group != row.group) continue;
        // Names are compared by text, since equal literals need not share an address. Rows of
        // other groups were skipped above and don't break a run: the ten SpringBoard rows take one
        // lookup.
        if (!currentName || std::string_view(currentName) != row.className) {
            currentName = row.className;
            cls = objc::objc_getClass(row.className);
        }
        // Registers the name if the runtime doesn't know it yet, so this serves added methods as
        // well as existing ones.
        SEL selector = objc::sel_registerName(row.selector);
        if (row.kind == Kind::Replace)
            objc::MSHookMessageEx(cls, selector, row.implementation, row.previous);
        else
            objc::class_addMethod(cls, selector, row.implementation, row.types);
    }
}

} // namespace

void OrletStartup() {
    loadSettings();
    if (!orlet::state.settings.enabled) return;

    installGroup("Orlet");
    double version = systemVersion();
    bool configuredForTen = version >= 10.0;
    if (configuredForTen) installGroup("Orlet10");
    if (configuredForTen)
        OrletDebugLog(118, "iOS 10 configured !");
    else
        OrletDebugLog(120, "iOS 9 or 8 doesnt matter");

    for (const ObserverRow& row : observerTable) {
        CFNotificationCenterRef center = row.center == Center::Darwin
                                             ? CFNotificationCenterGetDarwinNotifyCenter()
                                             : CFNotificationCenterGetDistributedCenter();
        CFStringRef name =
            CFStringCreateWithCString(kCFAllocatorDefault, row.name, kCFStringEncodingUTF8);
        CFNotificationCenterAddObserver(
            center, nullptr, row.handler, name, nullptr,
            static_cast<CFNotificationSuspensionBehavior>(row.behavior));
        CFRelease(name);
    }
}
