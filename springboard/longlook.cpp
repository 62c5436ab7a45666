// The long look of Orlet's notification on iOS 10: a Low Power Mode entry, then a row holding a
// brightness slider between two icons and, under it, a row of toggles.

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "common/grid.h"
#include "dispatch/dispatch.h"
#include "springboard/controls.h"
#include "springboard/power.h"
#include "springboard/state.h"
#include "springboard/tweak.h"

#include <algorithm>

namespace {

// The proxies, found here before the system's own classes of the same names.
using objc::NSString;
using objc::UIColor;
using objc::UIImage;
using objc::UIImageView;
using objc::UIInterfaceAction;
using objc::UISlider;
using objc::UIView;

constexpr const char* kOrletSection = "com.apple.Preferences";
constexpr const char* kLongLookRootClass = "_NCNotificationViewControllerView";
constexpr float kSliderMaximum = 0.9999f;
constexpr CGFloat kTogglesY = 5;

std::string classNameOf(const Id& view) {
    objc::Class cls = objc::msgSend<objc::Class>(view, "class");
    return foundation::unbox(objc::msgSend<Id>(Id(cls), "description")).textOr("");
}

std::string sectionOf(const Id& controller) {
    Id request = objc::msgSend<Id>(controller, "notificationRequest");
    Id bulletin = objc::msgSend<Id>(request, "bulletin");
    return foundation::unbox(objc::msgSend<Id>(bulletin, "section")).textOr("");
}

bool hasNoActions(const Id& contentView) {
    return objc::NSArray(objc::msgSend<Id>(contentView, "interfaceActions")).count() == 0;
}

// The wider row goes with the smaller screen: 340 on a phone whose longer side is 568.
std::int32_t togglesWidth() {
    CGRect screen = objc::UIScreen::mainScreen().bounds();
    CGFloat longer = std::max(screen.size.width, screen.size.height);
    bool phone = objc::UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPhone;
    return phone && longer == 568 ? 340 : 300;
}

// Choosing the entry closes the long look, then switches Low Power Mode over. The entry lives in
// the controller's view, so it refers to the controller without owning it.
UIInterfaceAction powerSavingEntry(const Id& controller) {
    const char* title =
        lowPowerModeOn() ? "Deactivate battery saving mode" : "Activate battery saving mode";
    objc::WeakId weakController(controller);
    return UIInterfaceAction::actionWithTitle(
        NSString::stringWithUTF8String(title), 0, [weakController] {
            objc::msgSend<void>(weakController.lock(), "_handleCloseButton:", Id());
            powerSavingModeSwitch();
        });
}

UIImageView brightnessIcon(const char* file, const char* identifier, CGFloat x) {
    UIImageView icon = named(viewWithFrame<UIImageView>(CGRectMake(x, 10, 20, 20)), identifier);
    icon.setImage(installedImage(file));
    icon.setTintColor(UIColor::blackColor());
    return icon;
}

UISlider brightnessSlider(const Id& controller) {
    UISlider slider = named(viewWithFrame<UISlider>(CGRectMake(0, 0, 250, 40)), "brightnessSlider");
    slider.setValue(static_cast<float>(objc::UIScreen::mainScreen().brightness()));
    slider.setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                               UIViewAutoresizingFlexibleRightMargin);
    slider.setMinimumValue(0);
    slider.setMaximumValue(kSliderMaximum);
    slider.setThumbTintColor(UIColor::whiteColor());
    slider.setMaximumTrackTintColor(UIColor::whiteColor());
    slider.setMinimumTrackTintColor(UIColor::blackColor());
    slider.addTarget(controller, "adjustBrightness:", UIControlEventValueChanged);
    slider.addSubview(brightnessIcon("lowBright.png", "lowBright", -40));
    slider.addSubview(brightnessIcon("highBright.png", "highBright", 270));
    return slider;
}

// Made in a later turn of the main queue; the closure keeps what it needs until it has run.
void queueToggles(const UIView& togglesView) {
    objc::NSBundle templateBundle = objc::NSBundle::bundleWithPath(
        NSString::stringWithUTF8String(kAssets + "OrletFSNC10.bundle"));
    std::vector<std::string> identifiers = enabledSwitches();
    Id panel = objc::msgSend<Id>(Id(objc::objc_getClass("FSSwitchPanel")), "sharedPanel");
    dispatch_async(dispatch_get_main_queue(), [identifiers, panel, templateBundle, togglesView] {
        // The grid is handed 32-bit counts; a count of 0 or less gets the settings' default, as
        // the alert window's strip does. The row stops at the setting itself, so a count past 32
        // bits never stops it and every identifier gets a button, placed by the truncated count.
        const std::int64_t switchesPerPageNC = orlet::state.settings.switchesPerPageNC;
        const std::int32_t perRow =
            effectiveSwitchesPerPage(static_cast<std::int32_t>(switchesPerPageNC));
        const std::int64_t last = switchesPerPageNC > 0 ? switchesPerPageNC : perRow;
        std::int64_t n = 1;
        for (const std::string& identifier : identifiers) {
            UIView button =
                objc::msgSend<Id>(panel, "buttonForSwitchIdentifier:usingTemplate:",
                                  NSString::stringWithUTF8String(identifier), templateBundle);
            CGFloat x = calculateXPositionForAppNumber(static_cast<std::int32_t>(n), togglesWidth(),
                                                       perRow);
            button.setFrame(CGRectMake(x, kTogglesY, 45, 45));
            togglesView.addSubview(button);
            if (n == last) break;
            ++n;
        }
    });
}

UIInterfaceAction controlsEntry(const UIView& container) {
    UIInterfaceAction entry = UIInterfaceAction::actionWithCustomContentView(container);
    entry.setHandler([] {});
    entry._setIsFocused(objc::NO);
    entry._setIsPreferred(objc::NO);
    entry.setEnabled(objc::NO);
    return entry;
}

void decorate(const Id& controller, const Id& contentView) {
    UIInterfaceAction powerSaving = powerSavingEntry(controller);
    CGRect size = powerSaving.customContentView().bounds();
    UIView container =
        named(viewWithFrame<UIView>(CGRectMake(0, 0, size.size.width, size.size.height)),
              "containerView");
    container.addSubview(brightnessSlider(controller));
    UIView togglesView =
        named(viewWithFrame<UIView>(CGRectMake(0, 40, togglesWidth(), 50)), "togglesView");
    queueToggles(togglesView);
    togglesView.setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                    UIViewAutoresizingFlexibleRightMargin);
    container.addSubview(togglesView);
    objc::NSMutableArray list = objc::NSMutableArray::array();
    list.addObject(powerSaving);
    list.addObject(controlsEntry(container));
    objc::msgSend<void>(contentView, "setInterfaceActions:", list.copy());
}

} // namespace

// Works on the same shared transaction that changeBrightness leaves open, and can end it once the
// slider is no longer tracked.
void LongLook_adjustBrightness(Id, SEL, Id slider) {
    adjustBrightnessFromSlider(slider);
}

// Calls SpringBoard's own first; decorates Orlet's long look once, while its list is empty.
objc::IMP orig_viewWillLayoutSubviews;
void hook_viewWillLayoutSubviews(Id self, SEL _cmd) {
    orig_viewWillLayoutSubviews.call<void>(self, _cmd);
    Id root = objc::msgSend<Id>(self, "view");
    if (classNameOf(root) != kLongLookRootClass) return;
    Id contentView = objc::msgSend<Id>(root, "contentView");
    if (sectionOf(self) != kOrletSection || !hasNoActions(contentView) ||
        !orlet::state.settings.pullDown)
        return;
    decorate(self, contentView);
}
