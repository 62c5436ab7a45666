#include "springboard/controls.h"

#include "common/switches.h"
#include "springboard/settings.h"

objc::UIImage installedImage(const std::string& file) {
    return objc::UIImage::imageWithContentsOfFile(
               objc::NSString::stringWithUTF8String(kAssets + file))
        .imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
}

std::vector<std::string> enabledSwitches() {
    return enabledSwitchesIn(readPreferences());
}
