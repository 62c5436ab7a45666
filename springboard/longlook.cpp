// The long look of Orlet's notification on iOS 10: a Low Power Mode entry, then a row holding a
// brightness slider between two icons and, under it, a row of toggles.

#include "common/grid.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/dispatch.h"
#include "platform/uikit/UIInterfaceAction.h"
#include "platform/uikit/UIKit.h"
#include "springboard/controls.h"
#include "springboard/power.h"
#include "springboard/state.h"
#include "springboard/tweak.h"

#include <algorithm>

namespace {

constexpr const char* kOrletSection = "com.apple.Preferences";
constexpr const char* kLongLookRootClass = "_NCNotificationViewControllerView";
constexpr float kSliderMaximum = 0.9999f;
constexpr double kTogglesY = 5;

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
    return objc::msgSend<unsigned long>(objc::msgSend<Id>(contentView, "interfaceActions"),
                                        "count") == 0;
}

// The wider row goes with the smaller screen: 340 on a phone whose longer side is 568.
std::int32_t togglesWidth() {
    CGRect screen = UIScreen::mainScreen()->bounds();
    double longer = std::max(screen.size.width, screen.size.height);
    bool phone = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPhone;
    return phone && longer == 568 ? 340 : 300;
}

Id interfaceActionClass() {
    return Id(objc::objc_getClass("UIInterfaceAction"));
}

// Choosing the entry closes the long look, then switches Low Power Mode over. The entry lives in
// the controller's view, so it refers to the controller without owning it.
Id powerSavingEntry(const Id& controller) {
    const char* title =
        lowPowerModeOn() ? "Deactivate battery saving mode" : "Activate battery saving mode";
    objc::WeakId weakController(controller);
    objc::Block<void()> handler = [weakController] {
        objc::msgSend<void>(weakController.lock(), "_handleCloseButton:", Id());
        powerSavingModeSwitch();
    };
    return objc::msgSend<Id>(interfaceActionClass(),
                             "actionWithTitle:type:handler:", foundation::CFSTR(title), 0L,
                             handler);
}

std::shared_ptr<UIImageView> brightnessIcon(const char* file, const char* identifier, double x) {
    auto icon = named(makeView<UIImageView>(CGRectMake(x, 10, 20, 20)), identifier);
    icon->setImage(templateImage(file));
    icon->setTintColor(UIColor::blackColor());
    return icon;
}

std::shared_ptr<UISlider> brightnessSlider(const Id& controller) {
    auto slider = named(makeView<UISlider>(CGRectMake(0, 0, 250, 40)), "brightnessSlider");
    slider->setValue(static_cast<float>(UIScreen::mainScreen()->brightness()));
    slider->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                UIViewAutoresizingFlexibleRightMargin);
    slider->setMinimumValue(0);
    slider->setMaximumValue(kSliderMaximum);
    slider->setThumbTintColor(UIColor::whiteColor());
    slider->setMaximumTrackTintColor(UIColor::whiteColor());
    slider->setMinimumTrackTintColor(UIColor::blackColor());
    slider->addTarget(controller, "adjustBrightness:", UIControlEventValueChanged);
    slider->addSubview(brightnessIcon("lowBright.png", "lowBright", -40));
    slider->addSubview(brightnessIcon("highBright.png", "highBright", 270));
    return slider;
}

// Made in a later turn of the main queue; the closure keeps what it needs until it has run.
void queueToggles(const std::shared_ptr<UIView>& togglesView) {
    const std::string bundlePath = kAssets + "OrletFSNC10.bundle";
    Id templateBundle = objc::msgSend<Id>(Id(objc::objc_getClass("NSBundle")),
                                          "bundleWithPath:", foundation::CFSTR(bundlePath.c_str()));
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
            Id button = objc::msgSend<Id>(panel, "buttonForSwitchIdentifier:usingTemplate:",
                                          foundation::CFSTR(identifier.c_str()), templateBundle);
            double x = calculateXPositionForAppNumber(static_cast<std::int32_t>(n), togglesWidth(),
                                                      perRow);
            objc::msgSend<void>(button, "setFrame:", CGRectMake(x, kTogglesY, 45, 45));
            togglesView->addSubview(button.as<UIView>());
            if (n == last) break;
            ++n;
        }
    });
}

Id controlsEntry(const std::shared_ptr<UIView>& container) {
    Id entry =
        objc::msgSend<Id>(interfaceActionClass(), "actionWithCustomContentView:", Id(container));
    objc::msgSend<void>(entry, "setHandler:", objc::Block<void()>([] {}));
    objc::msgSend<void>(entry, "_setIsFocused:", objc::NO);
    objc::msgSend<void>(entry, "_setIsPreferred:", objc::NO);
    objc::msgSend<void>(entry, "setEnabled:", objc::NO);
    return entry;
}

void decorate(const Id& controller, const Id& contentView) {
    Id powerSaving = powerSavingEntry(controller);
    CGRect size =
        objc::msgSend<CGRect>(objc::msgSend<Id>(powerSaving, "customContentView"), "bounds");
    auto container = named(makeView<UIView>(CGRectMake(0, 0, size.size.width, size.size.height)),
                           "containerView");
    container->addSubview(brightnessSlider(controller));
    auto togglesView =
        named(makeView<UIView>(CGRectMake(0, 40, togglesWidth(), 50)), "togglesView");
    queueToggles(togglesView);
    togglesView->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                     UIViewAutoresizingFlexibleRightMargin);
    container->addSubview(togglesView);
    auto list = NSMutableArray::array();
    list->addObject(powerSaving);
    list->addObject(controlsEntry(container));
    objc::msgSend<void>(contentView, "setInterfaceActions:", Id(list->copy()));
}

} // namespace

void LongLook_adjustBrightness(Id, SEL, Id slider) {
    adjustBrightnessFromSlider(slider);
}

// Calls SpringBoard's own first; decorates Orlet's long look once, while its list is empty.
IMP orig_viewWillLayoutSubviews;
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
