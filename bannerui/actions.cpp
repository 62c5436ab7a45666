#include "CoreFoundation/CFBridging.h"
#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/value.h"
#include "bannerui/tweak.h"

#include <cstdio>

using objc::NSString;

std::string NSStringFromCGFloat(CGFloat value) {
    char text[400]; // room for the widest double in fixed notation
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

void OrletBannerViewController_exit(Id self, SEL) {
    objc::msgSend<void>(self, "dismissWithContext:", Id());
}

// SpringBoard's Orlet sets the brightness: this process only says what the slider shows.
void OrletBannerViewController_changeBrightness(Id, SEL) {
    if (!brightnessSlider) return;
    const CGFloat value = static_cast<CGFloat>(brightnessSlider.value());
    foundation::Dictionary entries{{"brightness", foundation::Value(NSStringFromCGFloat(value))}};
    const Id info = foundation::box(foundation::Value(entries));
    CFNotificationCenterPostNotification(CFNotificationCenterGetDistributedCenter(),
                                         CFSTR("com.brennix.OrletPrefs.Brightness"), nullptr,
                                         objc::bridge<CFDictionaryRef>(info), true);
}

// SpringBoard switches the mode over; the title flips at once and is not read back.
void OrletBannerViewController_powerSavingMde(Id self, SEL) {
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(),
                                         CFSTR("com.brennix.OrletPrefs.PSM"), nullptr, nullptr,
                                         true);
    if (!powerSavingButton) return;
    const NSString title = powerSavingButton.titleLabel().text();
    const std::string shown = title ? title.UTF8String() : "";
    if (shown == "Activate battery saving mode")
        powerSavingButton.setTitle(NSString::stringWithUTF8String("Deactivate battery saving mode"),
                                   UIControlStateNormal);
    else if (shown == "Deactivate battery saving mode")
        powerSavingButton.setTitle(NSString::stringWithUTF8String("Activate battery saving mode"),
                                   UIControlStateNormal);
    else
        OrletBannerViewController_exit(self, objc::sel_registerName("exit"));
}
