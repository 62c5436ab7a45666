#include "Foundation/NSPathUtilities.h"
#include "Foundation/value.h"
#include "bannerui/tweak.h"
#include "orlet/dlfcn.h"

// Loading the library is the test of its presence; it stays loaded. A preference file that cannot
// be read counts as banners coloured, ColorBanners' own default; one that says nothing does not.
bool colorBannersActive() {
    if (!platform::dlopen("/Library/MobileSubstrate/DynamicLibraries/ColorBanners.dylib",
                          RTLD_LAZY))
        return false;
    foundation::Value preferences =
        foundation::dictionaryWithContentsOfFile(platform::stringByAppendingPathComponent(
            platform::NSHomeDirectory(), "/Library/Preferences/com.fennick.colorbanners.plist"));
    if (preferences.isNone()) return true;
    return preferences.objectForKey("BannersEnabled").boolValue();
}
