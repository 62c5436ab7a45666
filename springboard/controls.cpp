#include "springboard/controls.h"

#include "springboard/settings.h"

using foundation::Value;
using objc::Id;

namespace {

const std::vector<std::string> kDefaultSwitches = {
    "com.a3tweaks.switch.airplane-mode", "com.a3tweaks.switch.wifi",
    "com.a3tweaks.switch.bluetooth",     "com.a3tweaks.switch.do-not-disturb",
    "com.a3tweaks.switch.rotation-lock",
};

} // namespace

std::shared_ptr<UIImage> templateImage(const std::string& file) {
    auto image = UIImage::imageWithContentsOfFile(kAssets + file);
    return image ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate) : nullptr;
}

std::vector<std::string> enabledSwitches() {
    std::vector<std::string> identifiers;
    const Value enabled = readPreferences().objectForKey("EnabledIdentifiers");
    if (const auto* list = enabled.array())
        for (const Value& entry : *list)
            if (const std::string* identifier = entry.text()) identifiers.push_back(*identifier);
    return identifiers.empty() ? kDefaultSwitches : identifiers;
}
