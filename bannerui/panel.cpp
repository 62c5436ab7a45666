#include "bannerui/tweak.h"
#include "common/grid.h"
#include "common/switches.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/plist.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using foundation::Value;

namespace {

const std::string kAssets = "/Library/Application Support/Orlet/";
constexpr double kPanelHeight = 170;

// Read afresh by each reader; a missing or unreadable file reads as an empty dictionary.
Value readPreferences() {
    return foundation::dictionaryWithContentsOfFile(platform::stringByAppendingPathComponent(
        platform::NSHomeDirectory(), "/Library/Preferences/com.brennix.OrletPrefs.plist"));
}

std::shared_ptr<UIColor> separatorColor() {
    return UIColor::colorWithRed(196 / 255.0, 196 / 255.0, 201 / 255.0, 0.5);
}

std::shared_ptr<UIView> rootViewOf(const Id& self) {
    return objc::msgSend<Id>(self, "view").as<UIView>();
}

double rootWidth(const Id& self) {
    auto root = rootViewOf(self);
    return root ? root->bounds().size.width : 0;
}

template <class T> std::shared_ptr<T> named(std::shared_ptr<T> view, const char* identifier) {
    view->setAccessibilityIdentifier(identifier);
    return view;
}

std::shared_ptr<UIImageView> brightnessIcon(const char* file, const char* identifier) {
    auto image = UIImage::imageWithContentsOfFile(kAssets + file);
    auto icon = named(
        makeImageView(image ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate)
                            : nullptr),
        identifier);
    icon->setTintColor(UIColor::grayColor());
    return icon;
}

// The controls whose frames follow the width W of the root view.
enum class Part { Slider, PowerButton, Line, Line2, LowIcon, HighIcon };

std::shared_ptr<UIView> viewOf(Part part) {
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

CGRect frameOf(Part part, double W) {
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
void place(std::initializer_list<Part> parts, double W) {
    for (Part part : parts)
        if (auto view = viewOf(part)) view->setFrame(frameOf(part, W));
}

bool lowPowerModeOn() {
    Id saver = objc::msgSend<Id>(Id(objc::NSClassFromString("_CDBatterySaver")), "batterySaver");
    return objc::msgSend<int>(saver, "getPowerMode") == 1;
}

// The width as the grid takes it: truncated toward zero to a whole number of points.
std::int32_t wholePoints(double W) {
    if (!(W > 0)) return 0;
    return W >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                         : static_cast<std::int32_t>(W);
}

// One row of at most `appsPerRow` toggles. A count of 0 or less is laid out as the alert window
// lays it out: as the default count, so the row stays one row on the screen.
void addToggles(const std::shared_ptr<UIView>& root, double W) {
    Id bundle = objc::msgSend<Id>(Id(objc::objc_getClass("NSBundle")), "bundleWithPath:",
                                  foundation::CFSTR((kAssets + "OrletFSNC.bundle").c_str()));
    const std::vector<std::string> identifiers = enabledSwitchesIn(readPreferences());
    Id panel = objc::msgSend<Id>(Id(objc::objc_getClass("FSSwitchPanel")), "sharedPanel");
    const std::int32_t perRow = effectiveSwitchesPerPage(appsPerRow);
    std::int32_t n = 1;
    for (const std::string& identifier : identifiers) {
        Id button = objc::msgSend<Id>(panel, "buttonForSwitchIdentifier:usingTemplate:",
                                      foundation::CFSTR(identifier.c_str()), bundle);
        if (auto toggle = button.as<UIView>()) {
            toggle->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                        UIViewAutoresizingFlexibleRightMargin);
            toggle->setFrame(CGRectMake(calculateXPositionForAppNumber(n, wholePoints(W), perRow),
                                        112.5, kToggleSize, kToggleSize));
            root->addSubview(toggle);
        }
        if (n == perRow) break;
        ++n;
    }
}

void applyWhiteLook() {
    for (Part part : {Part::LowIcon, Part::HighIcon, Part::Slider})
        viewOf(part)->setTintColor(UIColor::whiteColor());
    lineView2->setBackgroundColor(UIColor::whiteColor());
    lineView->setBackgroundColor(UIColor::whiteColor());
    powerSavingButton->setBackgroundColor(
        UIColor::colorWithRed(230 / 255.0, 230 / 255.0, 230 / 255.0, 0.5));
}

void addPowerSavingButton(const Id& self, const std::shared_ptr<UIView>& root) {
    powerSavingButton = named(UIButton::buttonWithType(UIButtonTypeCustom), "powerSavingButton");
    powerSavingButton->setContentEdgeInsets(UIEdgeInsetsMake(0, -5, 0, 0));
    powerSavingButton->setTitle(lowPowerModeOn() ? "Deactivate battery saving mode"
                                                 : "Activate battery saving mode",
                                UIControlStateNormal);
    powerSavingButton->addTarget(self, "powerSavingMde", UIControlEventTouchUpInside);
    powerSavingButton->setBackgroundColor(separatorColor());
    powerSavingButton->setCornerRadius(5);
    powerSavingButton->setClipsToBounds(true);
    root->addSubview(powerSavingButton);
}

// The close button sits in the panel's bottom right corner, in the strip below the toggles and
// past the last of them, where a user looks for the way out of a pulled-down panel rather than for
// a toggle's name. It keeps the platform's font and colours, and stays in the corner through its
// flexible left margin, as no layout pass places it.
void addCloseButton(const Id& self, const std::shared_ptr<UIView>& root, double W) {
    constexpr double kWidth = 50, kTop = 155;
    closeButton = named(UIButton::buttonWithType(UIButtonTypeCustom), "closeButton");
    closeButton->setTitle("Close", UIControlStateNormal);
    closeButton->setFrame(CGRectMake(W - kWidth - 5, kTop, kWidth, kPanelHeight - kTop));
    closeButton->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    closeButton->addTarget(self, "exit", UIControlEventTouchUpInside);
    root->addSubview(closeButton);
}

} // namespace

IMP orig_init;
Id hook_init(Id self, SEL _cmd) {
    return orig_init.call<Id>(self, _cmd);
}

IMP orig_viewDidLoad;
void hook_viewDidLoad(Id self, SEL _cmd) {
    orig_viewDidLoad.call<void>(self, _cmd);
    auto root = rootViewOf(self);
    if (!root) return;
    const Value perRow = readPreferences().objectForKey("switchesPerPageNC");
    appsPerRow = perRow.isNone() ? 5 : static_cast<std::int32_t>(perRow.integerValue());

    lowBright = brightnessIcon("lowBright.png", "lowBright");
    root->addSubview(lowBright);
    highBright = brightnessIcon("highBright.png", "highBright");
    root->addSubview(highBright);

    brightnessSlider = named(makeView<UISlider>(), "brightnessSlider");
    brightnessSlider->setValue(static_cast<float>(UIScreen::mainScreen()->brightness()));
    brightnessSlider->setMinimumValue(0);
    brightnessSlider->setMaximumValue(0.99f);
    brightnessSlider->addTarget(self, "changeBrightness", UIControlEventValueChanged);
    brightnessSlider->setTintColor(UIColor::grayColor());
    root->addSubview(brightnessSlider);

    const double W = rootWidth(self);
    addCloseButton(self, root, W);

    lineView2 = named(makeView<UIView>(), "lineView2");
    lineView2->setBackgroundColor(separatorColor());
    root->addSubview(lineView2);
    lineView = named(makeView<UIView>(), "lineView");
    lineView->setBackgroundColor(separatorColor());
    root->addSubview(lineView);

    // The power button does not exist yet on the first load: the first layout pass places it.
    place({Part::Slider, Part::Line, Part::Line2, Part::LowIcon, Part::HighIcon}, W);
    addPowerSavingButton(self, root);
    addToggles(root, W);
    if (colorBannersActive()) applyWhiteLook();
}

IMP orig_viewWillDisappear;
void hook_viewWillDisappear(Id self, SEL _cmd, objc::BOOL animated) {
    orig_viewWillDisappear.call<void>(self, _cmd, animated);
    // The icons and the toggles stay where they are.
    const std::shared_ptr<UIView> removed[] = {powerSavingButton, lineView, lineView2, closeButton,
                                               brightnessSlider};
    for (const std::shared_ptr<UIView>& view : removed)
        if (view) view->removeFromSuperview();
}

IMP orig_viewDidLayoutSubviews;
void hook_viewDidLayoutSubviews(Id self, SEL _cmd) {
    orig_viewDidLayoutSubviews.call<void>(self, _cmd);
    // The toggles follow the width through their flexible margins, the close button through its
    // flexible width.
    place({Part::Slider, Part::PowerButton, Part::Line, Part::Line2, Part::LowIcon, Part::HighIcon},
          rootWidth(self));
}

IMP orig_preferredContentHeight;
CGFloat hook_preferredContentHeight(Id, SEL) {
    return kPanelHeight;
}
