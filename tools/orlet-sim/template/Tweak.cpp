// @NAME@: a tweak for SpringBoard. While its preferences enable it, it says in the log each time
// the battery changes. Its preferences are read at load and again whenever they change: the pane
// posts @BUNDLE@.Changed after it stores a change.

#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/plist.h"
#include "platform/runtime/objc.h"

namespace {

constexpr const char* preferencesFile = "/Library/Preferences/@BUNDLE@.plist";
constexpr const char* changedNotification = "@BUNDLE@.Changed";

struct Settings {
    bool enabled = true;
    int level = 50;
};

Settings settings;

// A missing file or key keeps the default, as the pane shows it.
void loadSettings() {
    foundation::Value stored = foundation::dictionaryWithContentsOfFile(
        platform::stringByAppendingPathComponent(platform::NSHomeDirectory(), preferencesFile));
    settings = Settings();
    if (foundation::Value enabled = stored.objectForKey("enabled"); !enabled.isNone())
        settings.enabled = enabled.boolValue();
    if (foundation::Value level = stored.objectForKey("level"); !level.isNone())
        settings.level = level.intValue();
}

void settingsChanged(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {
    loadSettings();
    CFLog(5, "@NAME@: %@, level %d", settings.enabled ? "enabled" : "disabled", settings.level);
}

objc::IMP originalBatteryStatusDidChange;

// SpringBoard's own handling first, so the tweak only adds to it.
void batteryStatusDidChange(objc::Id self, objc::SEL selector, objc::Id status) {
    originalBatteryStatusDidChange.call<void>(self, selector, status);
    if (settings.enabled) CFLog(5, "@NAME@: the battery changed (level %d)", settings.level);
}

__attribute__((constructor)) void tweakLoaded() {
    // The filter list loads it into SpringBoard only; another process asking for it gets nothing.
    if (platform::Environment::current().bundleIdentifier != "com.apple.springboard") return;
    loadSettings();
    objc::MSHookMessageEx(objc::objc_getClass("SpringBoard"),
                          objc::sel_registerName("batteryStatusDidChange:"),
                          &batteryStatusDidChange, &originalBatteryStatusDidChange);
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr,
                                    &settingsChanged, foundation::CFSTR(changedNotification),
                                    nullptr, CFNotificationSuspensionBehaviorCoalesce);
    CFLog(5, "@NAME@: loaded, %@", settings.enabled ? "enabled" : "disabled");
}

} // namespace
