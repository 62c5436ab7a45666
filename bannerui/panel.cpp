#include "Foundation/NSPathUtilities.h"
#include "Foundation/value.h"
#include "bannerui/tweak.h"
#include "common/grid.h"
#include "common/switches.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using foundation::Value;
using objc::NSBundle;
using objc::NSString;
using objc::UIButton;
using objc::UIColor;
using objc::UIImage;
using objc::UIImageView;
using objc::UIScreen;
using objc::UISlider;
using objc::UIView;
using objc::UIViewController;

namespace {

const std::string kAssets = "/Library/Application Support/Orlet/";
constexpr CGFloat kPanelHeight = 170;

// Read afresh by each reader; a missing or unreadable file reads as an empty dictionary.
Value readPreferences() {
    return foundation::dictionaryWithContentsOfFile(platform::stringByAppendingPathComponent(
        platform::NSHomeDirectory(), "/Library/Preferences/com.brennix.OrletPrefs.plist"));
}

UIColor separatorColor() {
    return UIColor::colorWithRed(196 / 255.0, 196 / 255.0, 201 / 255.0, 0.5);
}

UIView rootViewOf(const Id& self) {
    return UIViewController(self).view();
}

// A controller without a view has a width of 0, as a message to none answers.
CGFloat rootWidth(const Id& self) {
    return rootViewOf(self).bounds().size.width;
}

template <class View> View named(View view, const char* identifier) {
    view.setAccessibilityIdentifier(NSString::stringWithUTF8String(identifier));
    return view;
}

// A new view with a zero frame, as `[[View alloc] init]` makes one.
template <class View> View newView(const char* identifier) {
    return named(View(objc::alloc<View>().initWithFrame(CGRectZero)), identifier);
}

UIImageView brightnessIcon(const char* file, const char* identifier) {
    // A missing picture gives an icon of no size: the template of none is none.
    UIImage image = UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(kAssets + file))
                        .imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
    UIImageView icon =
        named(UIImageView(objc::alloc<UIImageView>().initWithImage(image)), identifier);
    icon.setTintColor(UIColor::grayColor());
    return icon;
}

// The controls whose frames follow the width W of the root view.
enum class Part { Slider, PowerButton, Line, Line2, LowIcon, HighIcon };

UIView viewOf(Part part) {
    switch (part) {
    case Part::Slider:
        return brightnessSlider;
    case Part::PowerButton:
        return powerSavingButton;
    case Part::Line:
        return lineView;
    case Part::Line2:
        return lineView2;
    case Part::LowIcon:
        return lowBright;
    case Part::HighIcon:
        return highBright;
    }
    return nullptr;
}

CGRect frameOf(Part part, CGFloat W) {
    switch (part) {
    case Part::Slider:
        return CGRectMake(30, 50, W - 60, 50);
    case Part::PowerButton:
        return CGRectMake(20, 10, W - 40, 30);
    case Part::Line:
        return CGRectMake(0, 50, W, 0.5);
    case Part::Line2:
        return CGRectMake(0, 100, W, 0.5);
    case Part::LowIcon:
        return CGRectMake(5, 65, 20, 20);
    case Part::HighIcon:
        return CGRectMake(W - 25, 65, 20, 20);
    }
    return CGRectZero;
}

// Sets the frames in the order given.
void place(std::initializer_list<Part> parts, CGFloat W) {
    for (Part part : parts)
        if (UIView view = viewOf(part)) view.setFrame(frameOf(part, W));
}

bool lowPowerModeOn() {
    Id saver = objc::msgSend<Id>(Id(objc::NSClassFromString("_CDBatterySaver")), "batterySaver");
    return objc::msgSend<int>(saver, "getPowerMode") == 1;
}

// The width as the grid takes it: truncated toward zero to a whole number of points.
std::int32_t wholePoints(CGFloat W) {
    if (!(W > 0)) return 0;
    return W >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                         : static_cast<std::int32_t>(W);
}

// One row of at most `appsPerRow` toggles. A count of 0 or less is laid out as the alert window
// lays it out: as the default count, so the row stays one row on the screen.
void addToggles(const UIView& root, CGFloat W) {
    NSBundle bundle =
        NSBundle::bundleWithPath(NSString::stringWithUTF8String(kAssets + "OrletFSNC.bundle"));
    const std::vector<std::string> identifiers = enabledSwitchesIn(readPreferences());
    Id panel = objc::msgSend<Id>(Id(objc::objc_getClass("FSSwitchPanel")), "sharedPanel");
    const std::int32_t perRow = effectiveSwitchesPerPage(appsPerRow);
    std::int32_t n = 1;
    for (const std::string& identifier : identifiers) {
        UIView toggle = objc::msgSend<Id>(panel, "buttonForSwitchIdentifier:usingTemplate:",
                                          NSString::stringWithUTF8String(identifier), bundle);
        if (toggle) {
            toggle.setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                       UIViewAutoresizingFlexibleRightMargin);
            toggle.setFrame(CGRectMake(calculateXPositionForAppNumber(n, wholePoints(W), perRow),
                                       112.5, kToggleSize, kToggleSize));
            root.addSubview(toggle);
        }
        if (n == perRow) break;
        ++n;
    }
}

void applyWhiteLook() {
    for (Part part : {Part::LowIcon, Part::HighIcon, Part::Slider})
        viewOf(part).setTintColor(UIColor::whiteColor());
    lineView2.setBackgroundColor(UIColor::whiteColor());
    lineView.setBackgroundColor(UIColor::whiteColor());
    powerSavingButton.setBackgroundColor(
        UIColor::colorWithRed(230 / 255.0, 230 / 255.0, 230 / 255.0, 0.5));
}

void addPowerSavingButton(const Id& self, const UIView& root) {
    powerSavingButton = named(UIButton::buttonWithType(UIButtonTypeCustom), "powerSavingButton");
    powerSavingButton.setContentEdgeInsets(UIEdgeInsetsMake(0, -5, 0, 0));
    powerSavingButton.setTitle(NSString::stringWithUTF8String(lowPowerModeOn()
                                                                  ? "Deactivate battery saving mode"
                                                                  : "Activate battery saving mode"),
                               UIControlStateNormal);
    powerSavingButton.addTarget(self, "powerSavingMde", UIControlEventTouchUpInside);
    powerSavingButton.setBackgroundColor(separatorColor());
    powerSavingButton.layer().setCornerRadius(5);
    powerSavingButton.setClipsToBounds(true);
    root.addSubview(powerSavingButton);
}

// The close button sits in the panel's bottom right corner, in the strip below the toggles and
// past the last of them, where a user looks for the way out of a pulled-down panel rather than for
// a toggle's name. It keeps the platform's font and colours, and stays in the corner through its
// flexible left margin, as no layout pass places it.
void addCloseButton(const Id& self, const UIView& root, CGFloat W) {
    constexpr CGFloat kWidth = 50, kTop = 155;
    closeButton = named(UIButton::buttonWithType(UIButtonTypeCustom), "closeButton");
    closeButton.setTitle(NSString::stringWithUTF8String("Close"), UIControlStateNormal);
    closeButton.setFrame(CGRectMake(W - kWidth - 5, kTop, kWidth, kPanelHeight - kTop));
    closeButton.setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    closeButton.addTarget(self, "exit", UIControlEventTouchUpInside);
    root.addSubview(closeButton);
}

} // namespace

objc::IMP orig_init;
Id hook_init(Id self, SEL _cmd) {
    return orig_init.call<Id>(self, _cmd);
}

objc::IMP orig_viewDidLoad;
void hook_viewDidLoad(Id self, SEL _cmd) {
    orig_viewDidLoad.call<void>(self, _cmd);
    UIView root = rootViewOf(self);
    if (!root) return;
    const Value perRow = readPreferences().objectForKey("switchesPerPageNC");
    appsPerRow = perRow.isNone() ? 5 : static_cast<std::int32_t>(perRow.integerValue());

    lowBright = brightnessIcon("lowBright.png", "lowBright");
    root.addSubview(lowBright);
    highBright = brightnessIcon("highBright.png", "highBright");
    root.addSubview(highBright);

    brightnessSlider = newView<UISlider>("brightnessSlider");
    brightnessSlider.setValue(static_cast<float>(UIScreen::mainScreen().brightness()));
    brightnessSlider.setMinimumValue(0);
    brightnessSlider.setMaximumValue(0.99f);
    brightnessSlider.addTarget(self, "changeBrightness", UIControlEventValueChanged);
    brightnessSlider.setTintColor(UIColor::grayColor());
    root.addSubview(brightnessSlider);

    const CGFloat W = rootWidth(self);
    addCloseButton(self, root, W);

    lineView2 = newView<UIView>("lineView2");
    lineView2.setBackgroundColor(separatorColor());
    root.addSubview(lineView2);
    lineView = newView<UIView>("lineView");
    lineView.setBackgroundColor(separatorColor());
    root.addSubview(lineView);

    // The power button does not exist yet on the first load: the first layout pass places it.
    place({Part::Slider, Part::Line, Part::Line2, Part::LowIcon, Part::HighIcon}, W);
    addPowerSavingButton(self, root);
    addToggles(root, W);
    if (colorBannersActive()) applyWhiteLook();
}

objc::IMP orig_viewWillDisappear;
void hook_viewWillDisappear(Id self, SEL _cmd, objc::BOOL animated) {
    orig_viewWillDisappear.call<void>(self, _cmd, animated);
    // The icons and the toggles stay where they are.
    const UIView removed[] = {powerSavingButton, lineView, lineView2, closeButton,
                              brightnessSlider};
    for (const UIView& view : removed)
        view.removeFromSuperview();
}

objc::IMP orig_viewDidLayoutSubviews;
void hook_viewDidLayoutSubviews(Id self, SEL _cmd) {
    orig_viewDidLayoutSubviews.call<void>(self, _cmd);
    // The toggles follow the width through their flexible margins, the close button through its
    // flexible width.
    place({Part::Slider, Part::PowerButton, Part::Line, Part::Line2, Part::LowIcon, Part::HighIcon},
          rootWidth(self));
}

objc::IMP orig_preferredContentHeight;
CGFloat hook_preferredContentHeight(Id, SEL) {
    return kPanelHeight;
}
