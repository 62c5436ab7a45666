#include "CoreFoundation/CFBridging.h"
#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "dispatch/dispatch.h"
#include "springboard/snapshot.h"
#include "springboard/state.h"
#include "springboard/system_version.h"
#include "springboard/tweak.h"
#include "springboard/wording.h"

using objc::NSString;
using orlet::state;

namespace {

constexpr const char* orletSection = "com.apple.Preferences";
constexpr const char* bannerIconPath = "/Library/Application Support/Orlet/batteryBanner.png";
constexpr const char* publishSelector =
    "observer:addBulletin:forFeed:playLightsAndSirens:withReply:";
constexpr unsigned long orletFeed = 2;
constexpr long dismissReason = 9999;

Id text(const foundation::Value& value) {
    return foundation::box(value);
}
Id text(const char* value) {
    return NSString::stringWithUTF8String(value);
}
Id text(const std::string& value) {
    return NSString::stringWithUTF8String(value);
}

bool systemIsTenOrLater() {
    return systemVersion() >= 10.0f;
}

Id sharedInstanceOf(const char* className) {
    return objc::msgSend<Id>(Id(objc::NSClassFromString(className)), "sharedInstance");
}

// The remote view the banner plug-in supplies in the Messages notification extension.
Id pullDownAction() {
    Id action = objc::msgSend<Id>(Id(objc::NSClassFromString("BBAction")),
                                  "actionWithIdentifier:", text("OrletActionIdentifier"));
    objc::msgSend<void>(action, "setActionType:", 7L);
    objc::msgSend<void>(action, "setAppearance:",
                        objc::msgSend<Id>(Id(objc::NSClassFromString("BBAppearance")),
                                          "appearanceWithTitle:", text("Orlet")));
    objc::msgSend<void>(
        action, "setRemoteServiceBundleIdentifier:", text("com.apple.mobilesms.notification"));
    objc::msgSend<void>(action,
                        "setRemoteViewControllerClassName:", text("OrletBannerViewController"));
    objc::msgSend<void>(action, "setAuthenticationRequired:", objc::NO);
    objc::msgSend<void>(action, "setActivationMode:", 1L);
    return action;
}

void publish(const Id& destination, const Id& bulletin) {
    Id observer =
        objc::msgSend<Id>(state.bulletinBannerController, "valueForKey:", text("observer"));
    objc::msgSend<void>(destination, publishSelector, observer, bulletin, orletFeed, objc::YES,
                        Id());
}

Id bannerContext() {
    return objc::msgSend<Id>(state.bannerController, "_bannerContext");
}

} // namespace

std::string getUUID() {
    CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
    CFStringRef string = CFUUIDCreateString(kCFAllocatorDefault, uuid);
    CFRelease(uuid);
    std::string text = foundation::unbox(objc::bridge(string)).textOr("");
    CFRelease(string);
    return text;
}

void dispatchAfter(double seconds, std::function<void()> block) {
    // The conversion drops any fraction of a nanosecond; 0.3 seconds becomes 300,000,000.
    auto nanoseconds = static_cast<std::int64_t>(seconds * static_cast<double>(NSEC_PER_SEC));
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, nanoseconds), dispatch_get_main_queue(),
                   std::move(block));
}

Id notificationController() {
    Id application = objc::UIApplication::sharedApplication();
    if (objc::respondsToSelector(application, objc::sel_registerName("notificationDispatcher"))) {
        Id dispatcher = objc::msgSend<Id>(application, "notificationDispatcher");
        if (objc::respondsToSelector(dispatcher, objc::sel_registerName("notificationSource")))
            return objc::msgSend<Id>(dispatcher, "notificationSource");
    }
    Id manager = objc::msgSend<Id>(Id(objc::NSClassFromString("SBLockScreenManager")),
                                   "sharedInstanceIfExists");
    Id lockScreen = objc::msgSend<Id>(manager, "lockScreenViewController");
    return objc::msgSend<Id>(lockScreen, "valueForKey:", text("notificationController"));
}

void presentController(const AlertWording& wording) {
    state.bulletinBannerController = sharedInstanceOf("SBBulletinBannerController");
    Id bulletin = objc::msgSend<Id>(Id(objc::NSClassFromString("BBBulletinRequest")), "new");
    objc::msgSend<void>(bulletin, "setSectionID:", text(orletSection));
    objc::msgSend<void>(bulletin, "setTitle:", text(wording.titleB));
    objc::msgSend<void>(bulletin, "setMessage:", text(wording.messageB));
    objc::msgSend<void>(bulletin, "setBulletinID:", text(getUUID()));
    objc::msgSend<void>(bulletin, "setBulletinVersionID:", text(getUUID()));
    objc::msgSend<void>(bulletin, "setRecordID:", text(getUUID()));
    objc::msgSend<void>(bulletin, "setClearable:", objc::YES);
    if (systemIsTenOrLater()) {
        publish(notificationController(), bulletin);
        return;
    }
    if (state.settings.pullDown) {
        // An array cannot hold nil: where BBAction is missing, the list is empty.
        const Id action = pullDownAction();
        objc::msgSend<void>(bulletin, "setSupplementaryActions:",
                            objc::NSArray::arrayWithObjects(&action, action ? 1 : 0));
    }
    publish(state.bulletinBannerController, bulletin);
}

// A bulletin made a moment later takes the texts of the wording current by then.
void showBanner() {
    const AlertWording wording = composeTitles(state.snapshot);
    state.bannerController = sharedInstanceOf("SBBannerController");
    Id context = bannerContext();
    Id item = objc::msgSend<Id>(context, "item");
    if (context && objc::respondsToSelector(item, objc::sel_registerName("seedBulletin"))) {
        dismissBanner();
        return;
    }
    if (objc::msgSend<objc::BOOL>(state.bannerController, "isShowingBanner") ||
        objc::msgSend<objc::BOOL>(state.bannerController, "isShowingModalBanner")) {
        dismissBanner();
        dispatchAfter(0.3, [] { presentController(state.wording); });
        return;
    }
    if (!context) presentController(wording);
}

// The closure reads `bannerController` when it runs, not when it was queued.
void dismissBanner(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {
    if (!bannerContext()) return;
    dispatch_async(dispatch_get_main_queue(), [] {
        objc::msgSend<void>(state.bannerController, "dismissBannerWithAnimation:reason:", objc::YES,
                            dismissReason);
    });
}

// Orlet's bulletin wears the battery while it still tells the current level; every other bulletin,
// and Orlet's without its image, keeps the section's icon.
objc::IMP orig_sectionIconImageWithFormat;
Id hook_sectionIconImageWithFormat(Id self, SEL _cmd, int format) {
    foundation::Value section = foundation::unbox(objc::msgSend<Id>(self, "sectionID"));
    foundation::Value title = foundation::unbox(objc::msgSend<Id>(self, "title"));
    if (section == foundation::Value(orletSection) && title == state.wording.titleB) {
        objc::UIImage image = objc::UIImage::imageWithContentsOfFile(text(bannerIconPath));
        if (image) {
            CGSize size = image.size();
            if (objc::NSClassFromString("SBAwayController") &&
                (size.width > 20 || size.height > 20)) {
                CGFloat larger = size.width >= size.height ? size.width : size.height;
                return objc::msgSend<Id>(image, "_imageScaledToProportion:interpolationQuality:",
                                         CGFloat(20) / larger, 5);
            }
            return image;
        }
    }
    return orig_sectionIconImageWithFormat.call<Id>(self, _cmd, format);
}
