#include "springboard/OrletAlert.h"

#include "common/grid.h"
#include "platform/foundation/utsname.h"
#include "platform/frameworks/services/display_brightness.h"
#include "platform/uikit/UIKit.h"
#include "springboard/controls.h"
#include "springboard/label_bold.h"
#include "springboard/power.h"
#include "springboard/settings.h"
#include "springboard/system_version.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

using foundation::Value;
using objc::Id;
using objc::SEL;

namespace {

// The collapsed panel's height; the details add 70 points below it.
constexpr double kCollapsedHeight = 250;
constexpr double kExpandedExtra = 70;
// Below this a drag past the edge still moves the panel; further down it only waits for the lift.
constexpr double kFollowRange = 95;
constexpr double kStripHeight = 60;

// Held by every alert window's slider and by nothing else, so a drag's transaction always ends
// when the finger leaves the slider, whichever window it began in.
BKSDisplayBrightnessTransactionRef sliderTransaction;

const std::array<const char*, 9> kSmallScreenModels = {
    "iPod5,1",   "iPod7,1",   "iPhone8,4", "iPhone5,1", "iPhone5,2",
    "iPhone5,3", "iPhone5,4", "iPhone6,1", "iPhone6,2",
};

std::shared_ptr<UIColor> grey(double white, double alpha) {
    return UIColor::colorWithRed(white, white, white, alpha);
}

} // namespace

// ---- The runtime's face of the class.

namespace {

// How a message's argument reaches the member function that answers it.
template <class Parameter> struct Argument {
    using Sent = Parameter;
    static Parameter from(Sent sent) { return sent; }
};
template <> struct Argument<bool> {
    using Sent = objc::BOOL;
    static bool from(Sent sent) { return sent; }
};
template <> struct Argument<const Value&> {
    using Sent = Id;
    static Value from(const Sent& sent) { return foundation::unbox(sent); }
};
template <class T> struct Argument<const std::shared_ptr<T>&> {
    using Sent = Id;
    static std::shared_ptr<T> from(const Sent& sent) { return sent.as<T>(); }
};

template <class T> bool present(const T&) {
    return true;
}
template <class T> bool present(const std::shared_ptr<T>& object) {
    return object != nullptr;
}

// The method that forwards a message to `Member` of the receiving window. A message to an object
// of another class, or with an object argument of the wrong class, does nothing.
template <auto Member> struct Forward;
template <class... Parameters, void (OrletAlert::*Member)(Parameters...)> struct Forward<Member> {
    static void message(Id self, SEL, typename Argument<Parameters>::Sent... sent) {
        auto alert = self.as<OrletAlert>();
        if (!alert) return;
        std::tuple<std::decay_t<Parameters>...> arguments{Argument<Parameters>::from(sent)...};
        if (!std::apply([](const auto&... each) { return (present(each) && ...); }, arguments))
            return;
        std::apply([&](auto&... each) { ((*alert).*Member)(std::move(each)...); }, arguments);
    }
};

Id initWithDataAndOrientation(Id self, SEL, Id record, long orientation) {
    auto alert = self.as<OrletAlert>();
    if (!alert) return Id();
    alert->initWithData(foundation::unbox(record), orientation);
    return self;
}

// Highlight handlers the window carries for its button; nothing binds them to an event.
void buttonTouchesBegan(Id, SEL, Id control) {
    if (auto view = control.as<UIView>())
        view->setBackgroundColor(
            UIColor::colorWithRed(173 / 255.0, 216 / 255.0, 230 / 255.0, 0.25));
}
void buttonTouchesCanceled(Id, SEL, Id control) {
    if (auto view = control.as<UIView>()) view->setBackgroundColor(UIColor::clearColor());
}

struct MessageRow {
    const char* selector;
    objc::IMP implementation;
    const char* types;
};

// Built at the first registration: the class-load work runs while the plug-in's file-level
// values may not be initialised yet.
const std::vector<MessageRow>& messages() {
    static const std::vector<MessageRow> rows = {
        {"initWithData:andOrientation:", &initWithDataAndOrientation, "@@:@q"},
        {"setCompletion:", &Forward<&OrletAlert::setCompletion>::message, "v@:@?"},
        {"_showAlert", &Forward<&OrletAlert::_showAlert>::message, "v@:"},
        {"_hideAlert", &Forward<&OrletAlert::_hideAlert>::message, "v@:"},
        {"adjustViewForOrientation:animated:",
         &Forward<&OrletAlert::adjustViewForOrientation>::message, "v@:qc"},
        {"updateData:", &Forward<&OrletAlert::updateData>::message, "v@:@"},
        {"powerSavingMode", &Forward<&OrletAlert::powerSavingMode>::message, "v@:"},
        {"adjustBrightness:", &Forward<&OrletAlert::adjustBrightness>::message, "v@:@"},
        {"swipeGesture:", &Forward<&OrletAlert::swipeGesture>::message, "v@:@"},
        {"buttonTouchesBegan:", &buttonTouchesBegan, "v@:@"},
        {"buttonTouchesCanceled:", &buttonTouchesCanceled, "v@:@"},
    };
    return rows;
}

} // namespace

objc::Class OrletAlert::registerClass() {
    auto& runtime = objc::Runtime::shared();
    if (objc::Class existing = runtime.lookUp(className)) return existing;
    addCustomUILabelMethods();
    objc::Class cls = runtime.registerClass(className, "NSObject", objc::factoryFor<OrletAlert>());
    for (const MessageRow& row : messages())
        runtime.define(cls, row.selector, row.implementation, row.types);
    return cls;
}

std::shared_ptr<OrletAlert> OrletAlert::alertWithData(const Value& record, long orientation) {
    auto alert = registerClass()->createInstance().as<OrletAlert>();
    if (!alert) return nullptr;
    alert->initWithData(record, orientation);
    return alert;
}

OrletAlert::~OrletAlert() = default;

struct OrletAlert::DetailRow {
    std::shared_ptr<UILabel> OrletAlert::*member;
    const char* identifier;
    const char* key;
    const char* caption;
    bool rightColumn;
    double y;
};

// The six detail rows, added in this order, which is also their stacking order.
std::span<const OrletAlert::DetailRow> OrletAlert::detailRows() {
    static const DetailRow rows[] = {
        {&OrletAlert::currentAmps, "currentAmps", "currentCapacity", "Current Capacity:", false,
         220},
        {&OrletAlert::maxAmps, "maxAmps", "maxCapacity", "Max Capacity:", false, 240},
        {&OrletAlert::designAmps, "designAmps", "designCapacity", "Design Capacity:", false, 260},
        {&OrletAlert::temprature, "temprature", "temprature", "Temperature:", true, 220},
        {&OrletAlert::cycles, "cycles", "cycleCount", "Cycles:", true, 240},
        {&OrletAlert::wearLevel, "wearLevel", "wearLevel", "Wear Level:", true, 260},
    };
    return rows;
}

std::shared_ptr<OrletAlert> OrletAlert::shared() {
    return std::static_pointer_cast<OrletAlert>(shared_from_this());
}

// ---- Construction.

void OrletAlert::initWithData(const Value& record, long orientation) {
    chooseSizeClass();
    _calculateRender();
    darkMode = record.objectForKey("darkMode").boolValue();
    appsPerRow = record.objectForKey("appsPerRow").intValue();
    buildWindow();
    buildPanel();
    buildHeader(record);
    buildPowerSavingButton();
    lineView = named(makeSeparator(105), "lineView");
    buildBrightnessRow();
    lineView2 = named(makeSeparator(145), "lineView2");
    buildToggleStrip();
    lineView3 = named(makeSeparator(215), "lineView3");
    buildDetailRows(record);
    lineView4 = named(makeSeparator(215), "lineView4");
    buildSwiper();
    applyAppearance();
    prepareShowAnimation();
    alertView->setBackgroundColor(UIColor::clearColor());
    adjustViewForOrientation(orientation, false);
}

void OrletAlert::chooseSizeClass() {
    platform::utsname system{};
    platform::uname(&system);
    const std::string machine = system.machine;
    kAlertWidth = 300;
    kAlertFontSize = 12;
    kAlertTextSpacing = 170;
    for (const char* model : kSmallScreenModels)
        if (machine == model) {
            kAlertWidth = 275;
            kAlertFontSize = 11;
            kAlertTextSpacing = 155;
        }
}

void OrletAlert::_calculateRender() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    screenWidth = std::fmin(size.width, size.height);
    screenHeight = std::fmax(size.width, size.height);
}

void OrletAlert::buildWindow() {
    orletWindow =
        named(makeView<UIWindow>(CGRectMake(0, 0, screenWidth, screenHeight)), "orletWindow");
    orletWindow->setWindowLevel(UIWindowLevelStatusBar + 100);
    orletWindow->setBackgroundColor(UIColor::clearColor());
    orletWindow->setUserInteractionEnabled(true);
    orletWindow->makeKeyAndVisible();
    orletWindow->setHidden(true);

    backgroundView = named(makeView<UIView>(CGRectMake(0, 0, 2 * screenWidth, 2 * screenHeight)),
                           "backgroundView");
    backgroundView->setCenter(orletWindow->center());
    backgroundView->setAlpha(0.35);
    backgroundView->setBackgroundColor(UIColor::blackColor());
    backgroundView->setAutoresizingMask(
        UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
        UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin |
        UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin);
    backgroundView->addGestureRecognizer(
        makeGestureRecognizer<UITapGestureRecognizer>(self(), "_hideAlert"));
    orletWindow->addSubview(backgroundView);
}

void OrletAlert::buildPanel() {
    alertView =
        named(makeView<UIView>(CGRectMake(0, 0, kAlertWidth, kCollapsedHeight)), "alertView");
    alertView->setCenter(backgroundView->center());
    alertFrame = alertView->frame();
    alertView->setAutoresizingMask(
        UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    alertView->setCornerRadius(20);
    alertView->setClipsToBounds(true);
    orletWindow->addSubview(alertView);

    auto backdrop = named(
        makeBackdropView(CGRectZero, true, _UIBackdropViewSettings::defaultSettings()), "backdrop");
    backdrop->transitionToPrivateStyle(2010);
    alertView->addSubview(backdrop);
}

void OrletAlert::buildHeader(const Value& record) {
    const double W = kAlertWidth, F = kAlertFontSize;
    alertIcon = named(makeImageView(UIImage::imageWithContentsOfFile(kAssets + "battery.png")),
                      "alertIcon");
    alertIcon->setFrame(CGRectMake(15, 15, 30, 30));
    alertView->addSubview(alertIcon);

    titleLabel = named(makeView<UILabel>(CGRectMake(55, 15, 200, 15)), "titleLabel");
    titleLabel->setNumberOfLines(1);
    titleLabel->setFont(UIFont::boldSystemFontOfSize(F + 2));
    titleLabel->setText(record.objectForKey("alertTitle").textOr(""));
    alertView->addSubview(titleLabel);

    messageLabel = named(makeView<UILabel>(CGRectMake(55, 30, 200, 15)), "messageLabel");
    messageLabel->setNumberOfLines(1);
    messageLabel->setFont(UIFont::systemFontOfSize(F));
    messageLabel->setText(record.objectForKey("alertMessage").textOr(""));
    alertView->addSubview(messageLabel);

    bolt = named(makeImageView(templateImage("bolt.png")), "bolt");
    bolt->setFrame(CGRectMake(W - 40, 20, 20, 20));
    bolt->setHidden(!record.objectForKey("isCharging").boolValue());
    tintBolt();
    alertView->addSubview(bolt);
}

void OrletAlert::buildPowerSavingButton() {
    const double W = kAlertWidth, F = kAlertFontSize;
    powerSavingButton = named(UIButton::buttonWithType(UIButtonTypeCustom), "powerSavingButton");
    powerSavingButton->setFrame(CGRectMake(15, 60, W - 30, 30));
    powerSavingButton->setBackgroundColor(darkMode ? grey(196 / 255.0, 0.5)
                                                   : grey(191 / 255.0, 0.5));
    powerSavingButton->setCornerRadius(5);
    powerSavingButton->setClipsToBounds(true);
    powerSavingButton->setTitleColor(darkMode ? UIColor::whiteColor() : UIColor::blackColor(),
                                     UIControlStateNormal);
    powerSavingButton->titleLabel()->setFont(UIFont::systemFontOfSize(F + 4));
    refreshPowerSavingTitle();
    powerSavingButton->addTarget(self(), "powerSavingMode", UIControlEventTouchUpInside);
    alertView->addSubview(powerSavingButton);
}

void OrletAlert::buildBrightnessRow() {
    const double W = kAlertWidth;
    auto brightnessIcon = [this](const char* file, const char* identifier, double x) {
        auto icon = named(makeImageView(templateImage(file)), identifier);
        icon->setFrame(CGRectMake(x, 115, 20, 20));
        icon->setTintColor(darkMode ? UIColor::whiteColor() : UIColor::blackColor());
        icon->setAlpha(darkMode ? 1.0 : 0.85);
        alertView->addSubview(icon);
        return icon;
    };
    lowBright = brightnessIcon("lowBright.png", "lowBright", 5);

    brightnessSlider =
        named(makeView<UISlider>(CGRectMake(30, 105, W - 60, 40)), "brightnessSlider");
    brightnessSlider->setMinimumValue(0);
    brightnessSlider->setMaximumValue(0.99f);
    brightnessSlider->setTintColor(UIColor::colorWithRed(0.5, 0.5, 0.5, 1));
    brightnessSlider->setValue(static_cast<float>(UIScreen::mainScreen()->brightness()));
    brightnessSlider->addTarget(self(), "adjustBrightness:", UIControlEventValueChanged);
    alertView->addSubview(brightnessSlider);

    highBright = brightnessIcon("highBright.png", "highBright", W - 25);
}

void OrletAlert::buildToggleStrip() {
    const std::string bundlePath =
        kAssets + (darkMode ? "OrletFSDark.bundle" : "OrletFSLight.bundle");
    Id templateBundle = objc::msgSend<Id>(Id(objc::objc_getClass("NSBundle")),
                                          "bundleWithPath:", foundation::CFSTR(bundlePath.c_str()));
    const std::vector<std::string> identifiers = enabledSwitches();
    Id panel = objc::msgSend<Id>(Id(objc::objc_getClass("FSSwitchPanel")), "sharedPanel");
    if (identifiers.empty()) return;

    flipSwitchScrollView =
        named(makeView<UIScrollView>(CGRectMake(0, 150, kAlertWidth, kStripHeight)),
              "flipSwitchScrollView");
    flipSwitchScrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    flipSwitchScrollView->setPagingEnabled(true);
    flipSwitchScrollView->setScrollsToTop(false);
    flipSwitchScrollView->setShowsHorizontalScrollIndicator(false);
    flipSwitchScrollView->setShowsVerticalScrollIndicator(false);
    std::int32_t number = 0;
    for (const std::string& identifier : identifiers) {
        ++number;
        Id button = objc::msgSend<Id>(panel, "buttonForSwitchIdentifier:usingTemplate:",
                                      foundation::CFSTR(identifier.c_str()), templateBundle);
        auto view = button.as<UIView>();
        if (!view) continue;
        view->setFrame(CGRectMake(calculateXPositionForAppNumber(number, kAlertWidth, appsPerRow),
                                  (kStripHeight - kToggleSize) / 2, kToggleSize, kToggleSize));
        flipSwitchScrollView->addSubview(view);
    }
    const double pages =
        std::ceil(static_cast<double>(identifiers.size()) / effectiveSwitchesPerPage(appsPerRow));
    flipSwitchScrollView->setContentSize(CGSizeMake(pages * kAlertWidth, kStripHeight));
    alertView->addSubview(flipSwitchScrollView);
}

void OrletAlert::buildDetailRows(const Value& record) {
    const double S = kAlertTextSpacing;
    for (const DetailRow& row : detailRows()) {
        const CGRect frame =
            row.rightColumn ? CGRectMake(S + 5, row.y, 140, 20) : CGRectMake(5, row.y, S, 20);
        auto label = named(makeView<UILabel>(frame), row.identifier);
        label->setFont(UIFont::systemFontOfSize(kAlertFontSize));
        label->setTextColor(darkMode ? UIColor::whiteColor() : UIColor::blackColor());
        label->setText(record.objectForKey(row.key).textOr(""));
        boldSubstring(Id(label), row.caption);
        alertView->addSubview(label);
        this->*row.member = label;
    }
}

void OrletAlert::buildSwiper() {
    const std::int32_t W = kAlertWidth;
    swiper = named(makeView<UIView>(CGRectMake(0, kCollapsedHeight - 30, W, 30)), "swiper");
    alertView->addSubview(swiper);
    auto pan = makeGestureRecognizer<UIPanGestureRecognizer>(self(), "swipeGesture:");
    pan->setMinimumNumberOfTouches(1);
    pan->setMaximumNumberOfTouches(1);
    swiper->addGestureRecognizer(pan);
    swiper->addGestureRecognizer(
        makeGestureRecognizer<UITapGestureRecognizer>(self(), "_hideAlert"));

    // The system's chevron; on a system without it the grabber is simply absent.
    const char* chevronClass = systemVersion() >= 10.0f ? "SBUIChevronView" : "SBChevronView";
    if (!objc::objc_getClass(chevronClass)) return;
    auto chevron =
        named(makeView<ChevronView>(CGRectMake((W - 36) / 2, 10, 36, 10), chevronClass), "grabber");
    chevron->setState(0, false);
    chevron->setTransform(CGAffineTransformMakeRotation(std::numbers::pi));
    chevron->setAlpha(darkMode ? 0.5 : 0.75);
    chevron->setUserInteractionEnabled(false);
    swiper->addSubview(chevron);
    grabber = chevron;
}

void OrletAlert::applyAppearance() {
    auto text = darkMode ? UIColor::whiteColor() : UIColor::blackColor();
    titleLabel->setTextColor(text);
    messageLabel->setTextColor(text);
    if (darkMode)
        if (auto backdrop = std::dynamic_pointer_cast<_UIBackdropView>(
                alertView->viewWithAccessibilityIdentifier("backdrop")))
            backdrop->transitionToPrivateStyle(2030);
    if (auto chevron = std::dynamic_pointer_cast<ChevronView>(grabber)) chevron->setColor(text);
}

void OrletAlert::prepareShowAnimation() {
    backgroundView->setTransform(CGAffineTransformMakeScale(1.1, 1.1));
    alertView->setTransform(CGAffineTransformMakeScale(1.1, 1.1));
    orletWindow->setAlpha(0);
    setDetailAlpha(0, 0);
}

std::shared_ptr<UIView> OrletAlert::makeSeparator(double y) {
    auto separator = makeView<UIView>(CGRectMake(0, y, kAlertWidth, 0.5));
    separator->setBackgroundColor(darkMode ? UIColor::whiteColor() : UIColor::blackColor());
    separator->setAlpha(darkMode ? 0.25 : 0.4);
    alertView->addSubview(separator);
    return separator;
}

// ---- Showing and hiding.

void OrletAlert::_showAlert() {
    orletWindow->setHidden(false);
    auto self = shared();
    UIView::animateWithDuration(
        0.2, 0, UIViewAnimationOptionCurveEaseOut,
        [self] {
            self->backgroundView->setTransform(CGAffineTransformIdentity);
            self->alertView->setTransform(CGAffineTransformIdentity);
            self->orletWindow->setAlpha(1);
        },
        nullptr);
}

void OrletAlert::_hideAlert() {
    auto self = shared();
    UIView::animateWithDuration(
        0.2, 0, UIViewAnimationOptionCurveEaseOut, [self] { self->orletWindow->setAlpha(0); },
        [self](bool) {
            self->backgroundView->removeFromSuperview();
            self->alertView->removeFromSuperview();
            self->orletWindow->setHidden(true);
            // A copy: the owner may replace the closure, or drop this object, while it runs.
            if (auto completion = self->completion_) completion();
        });
}

// ---- Rotation and live update.

void OrletAlert::adjustViewForOrientation(long orientation, bool animated) {
    CGRect bounds = orletWindow->bounds();
    double angle = 0;
    bounds.size.width = screenWidth;
    switch (orientation) {
    case 2:
        angle = std::numbers::pi;
        break;
    case 3:
        angle = std::numbers::pi / 2;
        bounds.size.width = screenHeight;
        break;
    case 4:
        angle = -std::numbers::pi / 2;
        bounds.size.width = screenHeight;
        break;
    default:
        break;
    }
    auto self = shared();
    auto turn = [self, angle, bounds] {
        self->orletWindow->setTransform(CGAffineTransformMakeRotation(angle));
        self->orletWindow->setBounds(bounds);
        self->orletWindow->setCenter(CGPointMake(self->screenWidth / 2, self->screenHeight / 2));
    };
    if (animated)
        UIView::animateWithDuration(0.5, 0, UIViewAnimationOptionBeginFromCurrentState, turn,
                                    nullptr);
    else
        turn();
}

void OrletAlert::updateData(const Value& record) {
    titleLabel->setText(record.objectForKey("alertTitle").textOr(""));
    messageLabel->setText(record.objectForKey("alertMessage").textOr(""));
    bolt->setHidden(!record.objectForKey("isCharging").boolValue());
    currentAmps->setText(record.objectForKey("currentCapacity").textOr(""));
    maxAmps->setText(record.objectForKey("maxCapacity").textOr(""));
    temprature->setText(record.objectForKey("temprature").textOr(""));
    cycles->setText(record.objectForKey("cycleCount").textOr(""));
    boldCaptions();
}

void OrletAlert::boldCaptions() {
    for (const DetailRow& row : detailRows())
        boldSubstring(Id(this->*row.member), row.caption);
}

// ---- Controls.

void OrletAlert::tintBolt() {
    bolt->setTintColor(lowPowerModeOn() ? UIColor::yellowColor() : UIColor::greenColor());
}

void OrletAlert::refreshPowerSavingTitle() {
    powerSavingButton->setTitle(lowPowerModeOn() ? "Deactivate battery saving mode"
                                                 : "Activate battery saving mode",
                                UIControlStateNormal);
}

void OrletAlert::powerSavingMode() {
    toggleLowPowerMode();
    refreshPowerSavingTitle();
    tintBolt();
}

void OrletAlert::adjustBrightness(const std::shared_ptr<UISlider>& slider) {
    setBrightnessFromSlider(Id(slider), sliderTransaction);
}

void OrletAlert::setGrabberState(long state) {
    if (auto chevron = std::dynamic_pointer_cast<ChevronView>(grabber))
        chevron->setState(state, true);
}

void OrletAlert::swipeGesture(const std::shared_ptr<UIPanGestureRecognizer>& recognizer) {
    setGrabberState(0);
    const double y = recognizer->locationInView(alertView.get()).y;
    auto self = shared();
    switch (recognizer->state()) {
    case UIGestureRecognizerStateChanged:
        if (y >= kCollapsedHeight && y < kCollapsedHeight + kFollowRange) {
            const float share = static_cast<float>((y - kCollapsedHeight) / kExpandedExtra);
            setDetailAlpha(share, share * 0.25f);
            UIView::animateWithDuration(0.01, [self, y] { self->followFinger(y); });
        }
        break;
    case UIGestureRecognizerStateEnded:
        if (y > kCollapsedHeight + kExpandedExtra) {
            UIView::animateWithDuration(0.25, [self] { self->expandDetails(); });
            setGrabberState(1);
        } else {
            UIView::animateWithDuration(0.25, [self] { self->collapseDetails(); });
        }
        break;
    default:
        break;
    }
}

void OrletAlert::placePanel(double height, double swiperY, double separatorY) {
    alertView->setFrame(
        CGRectMake(alertFrame.origin.x, alertFrame.origin.y, alertFrame.size.width, height));
    alertView->setCenter(backgroundView->center());
    swiper->setFrame(CGRectMake(0, swiperY, kAlertWidth, 30));
    lineView4->setFrame(CGRectMake(0, separatorY, kAlertWidth, 0.5));
}

void OrletAlert::followFinger(double y) {
    placePanel(y, y - 30, y - 35);
}

void OrletAlert::expandDetails() {
    const double height = kCollapsedHeight + kExpandedExtra;
    placePanel(height, height - 30, height - 35);
    setDetailAlpha(1, 0.25);
}

void OrletAlert::collapseDetails() {
    placePanel(kCollapsedHeight, kCollapsedHeight - 30, kCollapsedHeight - 35);
    setDetailAlpha(0, 0);
}

void OrletAlert::setDetailAlpha(double rows, double separator) {
    for (const auto& row : {currentAmps, maxAmps, temprature, designAmps, cycles, wearLevel})
        row->setAlpha(rows);
    lineView4->setAlpha(separator);
}
