// ColorBanners, as the device stands it in: a tweak that colours SpringBoard's banners, with its
// preference file "com.fennick.colorbanners.plist" ("BannersEnabled", on unless it says no). Our
// stand-in does only what others can see of it: it loads where its filter names, and in
// SpringBoard it logs whether it colours the banners. Loaded anywhere else, into the notification
// extension or by another plug-in's test of its presence, it does nothing.

#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"

namespace {

bool bannersEnabled() {
    foundation::Value preferences =
        foundation::dictionaryWithContentsOfFile(platform::stringByAppendingPathComponent(
            platform::NSHomeDirectory(), "/Library/Preferences/com.fennick.colorbanners.plist"));
    foundation::Value enabled = preferences.objectForKey("BannersEnabled");
    return enabled.isNone() || enabled.boolValue();
}

__attribute__((constructor)) void colorBannersLoaded() {
    if (platform::Environment::current().bundleIdentifier != "com.apple.springboard") return;
    CFLog(5, "ColorBanners: banners %@", bannersEnabled() ? "coloured" : "left as they are");
}

} // namespace
