// ColorBanners, as the device stands it in: a tweak that colours SpringBoard's banners, with its
// preference file "com.fennick.colorbanners.plist". Our stand-in does only what others can see of
// it: it loads where its filter names, and in SpringBoard it colours the banners of iOS 9 while
// its preferences enable it. They do while "BannersEnabled" is true or the file cannot be read, the
// test OrletBannerUI's panel makes before it takes its white look, so the panel is white exactly
// over a coloured banner. The colour is the stand-in's own, one for every banner: the tweak itself
// is not copied. Loaded anywhere else, into the notification extension or by another plug-in's
// test of its presence, it does nothing.

#include "CoreFoundation/CFLog.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/value.h"
#include "UIKit/UIColor.h"
#include "objc/runtime.h"

#include <string_view>

namespace {

objc::IMP originalBackgroundColor;

bool bannersEnabled() {
    foundation::Value preferences =
        foundation::dictionaryWithContentsOfFile(platform::stringByAppendingPathComponent(
            platform::NSHomeDirectory(), "/Library/Preferences/com.fennick.colorbanners.plist"));
    return preferences.isNone() || preferences.objectForKey("BannersEnabled").boolValue();
}

// Read each time a banner is drawn, so that a change of the preferences shows at the next one.
objc::Id bannerBackgroundColor(objc::Id self, objc::SEL selector) {
    if (!bannersEnabled()) return originalBackgroundColor.call<objc::Id>(self, selector);
    return objc::UIColor::colorWithRed(0.0, 0.48, 1.0, 0.6);
}

__attribute__((constructor)) void colorBannersLoaded() {
    const objc::NSString identifier = objc::NSBundle::mainBundle().bundleIdentifier();
    if (!identifier || std::string_view(identifier.UTF8String()) != "com.apple.springboard") return;
    objc::MSHookMessageEx(objc::objc_getClass("SBUIBannerItem"),
                          objc::sel_registerName("backgroundColor"), &bannerBackgroundColor,
                          &originalBackgroundColor);
    CFLog(5, CFSTR("ColorBanners: banners %@"),
          bannersEnabled() ? CFSTR("coloured") : CFSTR("left as they are"));
}

} // namespace
