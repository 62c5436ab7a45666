/*
 * Builds and drives a battery alert panel in a window of its own above the status bar, and
 * registers the Objective-C class behind it at run time. Registration binds the free functions
 * below as methods. The init method builds a Peer holding the views and state, and the later
 * messages that need that state fetch it with peerOf and do nothing when there is none. A data
 * record fills the panel, showing fades it in, and hiding fades it out, takes it apart and runs
 * the completion block. Dragging the strip at the bottom opens or closes six detail rows.
 */
#include "springboard/OrletAlert.h"

#include "BackBoardServices/BKSDisplayBrightness.h"
#include "Foundation/NSBundle.h"
#include "Foundation/value.h"
#include "SpringBoardUI/SBUIChevronView.h"
#include "UIKit/UIKit.h"
#include "common/grid.h"
#include "orlet/utsname.h"
#include "springboard/controls.h"
#include "springboard/label_bold.h"
#include "springboard/power.h"
#include "springboard/settings.h"
#include "springboard/system_version.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using foundation::Value;
using objc::_UIBackdropView;
using objc::_UIBackdropViewSettings;
using objc::Id;
using objc::NSString;
using objc::SBUIChevronView;
using objc::SEL;
using objc::UIButton;
using objc::UIColor;
using objc::UIFont;
using objc::UIImage;
using objc::UIImageView;
using objc::UILabel;
using objc::UIPanGestureRecognizer;
using objc::UIScreen;
using objc::UIScrollView;
using objc::UISlider;
using objc::UITapGestureRecognizer;
using objc::UIView;
using objc::UIWindow;

// The collapsed panel's height; the details add 70 points below it.
constexpr double kCollapsedHeight = 250;
// Expanded, the panel is 250 + 70 = 320 points high. The same 320 is the line a lifted finger must
// have passed for the details to stay open.
constexpr double kExpandedExtra = 70;
// Below this a drag past the edge still moves the panel; further down it only waits for the lift.
constexpr double kFollowRange = 95;
// The switch strip starts at y 150 and so ends at 210, between the separators at 145 and 215.
constexpr double kStripHeight = 60;

// Held by every alert window's slider and by nothing else, so a drag's transaction always ends
// when the finger leaves the slider, whichever window it began in.
BKSDisplayBrightnessTransactionRef sliderTransaction;

// Machine names, as uname reports them, that get the narrower panel and smaller text. The
// comparison is exact, so a model not listed gets the wide layout.
const std::array<const char*, 9> kSmallScreenModels = {
    "iPod5,1",   "iPod7,1",   "iPhone8,4", "iPhone5,1", "iPhone5,2",
    "iPhone5,3", "iPhone5,4", "iPhone6,1", "iPhone6,2",
};

UIColor grey(CGFloat white, CGFloat alpha) {
    return UIColor::colorWithRed(white, white, white, alpha);
}

UIColor textColor(bool darkMode) {
    return darkMode ? UIColor::whiteColor() : UIColor::blackColor();
}

NSString utf8Text(const std::string& utf8) {
    return NSString::stringWithUTF8String(utf8);
}

UIImageView imageView(const UIImage& image) {
    return objc::alloc<UIImageView>().initWithImage(image);
}

// Makes a tap or pan recognizer that sends the message named by action to target. The name must be
// one of the selectors in messages(), colon included where the method takes an argument.
template <class Recognizer> Recognizer recognizer(const Id& target, const char* action) {
    return objc::alloc<Recognizer>().initWithTarget(target, action);
}

// Checks the class of an object that arrives as a plain Id before it is used as a view, slider or
// recognizer.
bool isKindOf(const Id& object, const char* className) {
    return objc::isKindOfClass(object, objc::objc_getClass(className));
}

// One alert's state. The instance keeps only a pointer to it; every view it holds is the
// window's, so the window and its views go with it.
struct Peer {
    // Construction, in order.
    void build(const Id& self, const Value& record, long orientation);
    void chooseSizeClass();
    void calculateRender();
    void buildWindow(const Id& self);
    void buildPanel();
    void buildHeader(const Value& record);
    void buildPowerSavingButton(const Id& self);
    void buildBrightnessRow(const Id& self);
    void buildToggleStrip();
    void buildDetailRows(const Value& record);
    void buildSwiper(const Id& self);
    void applyAppearance();
    void prepareShowAnimation();

    UIView makeSeparator(CGFloat y);
    void tintBolt();
    void refreshPowerSavingTitle();
    void boldCaptions();
    void setGrabberState(NSInteger state);
    void turn(long orientation, bool animated, const Id& self);
    void refresh(const Value& record);
    void swipe(const UIPanGestureRecognizer& recognizer, const Id& self);
    // The three placements of the detail section: following the finger, expanded, collapsed.
    void placePanel(CGFloat height, CGFloat swiperY, CGFloat separatorY);
    void followFinger(CGFloat y);
    void expandDetails();
    void collapseDetails();
    void setDetailAlpha(CGFloat rows, CGFloat separator);

    // Declared in this order; released in reverse.
    UIWindow orletWindow;
    // The dimming layer behind the panel. Its centre is also the point the panel is centred on,
    // both at build and each time its height changes.
    UIView backgroundView;
    UIView alertView;
    _UIBackdropView backdrop;
    UIView swiper;
    SBUIChevronView grabber;
    UIView lineView, lineView2, lineView3, lineView4;
    UIImageView alertIcon, bolt, lowBright, highBright;
    UILabel titleLabel, messageLabel;
    UILabel currentAmps, maxAmps, temprature, cycles, designAmps, wearLevel;
    // The screen's short and long sides, whichever way the device is held. They don't change when
    // the window turns.
    CGFloat screenWidth = 0;
    CGFloat screenHeight = 0;
    // The panel's frame as built, before the show animation scales it. Read later, a frame scaled
    // by 1.1 would measure 330 by 275 instead of 300 by 250.
    CGRect alertFrame{};
    UISlider brightnessSlider;
    UIButton powerSavingButton;
    UIScrollView flipSwitchScrollView;
    // Read from the record once, at build. The views take their colours from it as they are made,
    // so a later record doesn't change the theme.
    bool darkMode = false;
    // The switches wanted on a page, as the record gives it. Page counts go through
    // effectiveSwitchesPerPage instead of dividing by this directly.
    std::int32_t appsPerRow = 0;
    std::int32_t kAlertWidth = 300;
    std::int32_t kAlertFontSize = 12;
    std::int32_t kAlertTextSpacing = 170;
    // Run once the hide animation has finished. It belongs to this peer, so a repeated init drops
    // it and it has to be set again.
    objc::Block<void()> completion;
};

// The peer an alert keeps in its indexed ivars; none before `init…` and for other objects. A
// block finds it when it runs, not when it is made.
Peer* peerOf(const Id& alert);

// Ties a label of the peer to its record key and its caption. Construction uses the table to
// create the labels, and boldCaptions walks it again after an update, so the caption must match
// the start of the text the record supplies for it to be picked out in bold.
struct DetailRow {
    UILabel Peer::*member;
    const char* identifier;
    const char* key;
    const char* caption;
    bool rightColumn;
    CGFloat y;
};

// The six detail rows, added in this order, which is also their stacking order.
constexpr DetailRow kDetailRows[] = {
    {&Peer::currentAmps, "currentAmps", "currentCapacity", "Current Capacity:", false, 220},
    {&Peer::maxAmps, "maxAmps", "maxCapacity", "Max Capacity:", false, 240},
    {&Peer::designAmps, "designAmps", "designCapacity", "Design Capacity:", false, 260},
    {&Peer::temprature, "temprature", "temprature", "Temperature:", true, 220},
    {&Peer::cycles, "cycles", "cycleCount", "Cycles:", true, 240},
    {&Peer::wearLevel, "wearLevel", "wearLevel", "Wear Level:", true, 260},
};

// ---- Construction.

void Peer::build(const Id& self, const Value& record, long orientation) {
    // The order matters: widths, font size, screen sides and theme come first because the steps
    // after them read them. Later views also stack above earlier ones. From top to bottom the
    // panel holds the header to 45, the button at 60 to 90, brightness at 105 to 145, switches at
    // 150 to 210 and details from 220.
    chooseSizeClass();
    calculateRender();
    darkMode = record.objectForKey("darkMode").boolValue();
    appsPerRow = record.objectForKey("appsPerRow").intValue();
    buildWindow(self);
    buildPanel();
    buildHeader(record);
    buildPowerSavingButton(self);
    lineView = named(makeSeparator(105), "lineView");
    buildBrightnessRow(self);
    lineView2 = named(makeSeparator(145), "lineView2");
    buildToggleStrip();
    lineView3 = named(makeSeparator(215), "lineView3");
    buildDetailRows(record);
    // Starts on top of lineView3 at 215 and is made invisible by prepareShowAnimation. It moves
    // down with the panel's lower edge, to 285 when the details are open.
    lineView4 = named(makeSeparator(215), "lineView4");
    buildSwiper(self);
    applyAppearance();
    prepareShowAnimation();
    alertView.setBackgroundColor(UIColor::clearColor());
    // Comes last because it needs the finished window, and without animation so that the alert
    // already has its orientation when shown. It reaches the peer through peerOf, so the pointer
    // must be stored before build is called.
    turn(orientation, false, self);
}

// Picks the panel width, font size and column width together: 300, 12 and 170 by default, 275, 11
// and 155 for the listed models.
void Peer::chooseSizeClass() {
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

// Normalises the screen to portrait, since turn rotates the window from there. Bounds of 568 by
// 320 give a width of 320 and a height of 568.
void Peer::calculateRender() {
    const CGSize size = UIScreen::mainScreen().bounds().size;
    screenWidth = std::fmin(size.width, size.height);
    screenHeight = std::fmax(size.width, size.height);
}

void Peer::buildWindow(const Id& self) {
    orletWindow =
        named(viewWithFrame<UIWindow>(CGRectMake(0, 0, screenWidth, screenHeight)), "orletWindow");
    orletWindow.setWindowLevel(UIWindowLevelStatusBar + 100);
    orletWindow.setBackgroundColor(UIColor::clearColor());
    orletWindow.setUserInteractionEnabled(objc::YES);
    // Makes the window key, then hides it again at once. It stays hidden until _showAlert.
    orletWindow.makeKeyAndVisible();
    orletWindow.setHidden(objc::YES);

    // Twice the screen in each direction and centred on it. On a 320 by 568 screen it measures 640
    // by 1136 and reaches 160 points past the sides and 284 past the top and bottom.
    backgroundView =
        named(viewWithFrame<UIView>(CGRectMake(0, 0, 2 * screenWidth, 2 * screenHeight)),
              "backgroundView");
    backgroundView.setCenter(orletWindow.center());
    backgroundView.setAlpha(0.35);
    backgroundView.setBackgroundColor(UIColor::blackColor());
    backgroundView.setAutoresizingMask(
        UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
        UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin |
        UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin);
    // A tap on the dimmed area closes the alert. The panel is a sibling of this view, not a child,
    // so taps on the panel don't reach this recognizer.
    backgroundView.addGestureRecognizer(recognizer<UITapGestureRecognizer>(self, "_hideAlert"));
    orletWindow.addSubview(backgroundView);
}

void Peer::buildPanel() {
    alertView =
        named(viewWithFrame<UIView>(CGRectMake(0, 0, kAlertWidth, kCollapsedHeight)), "alertView");
    alertView.setCenter(backgroundView.center());
    alertFrame = alertView.frame();
    // Flexible margins with a fixed size keep the panel centred when turn changes the width of the
    // window's bounds.
    alertView.setAutoresizingMask(
        UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    alertView.layer().setCornerRadius(20);
    // Clipping rounds the corners of the content and also cuts off the part of the detail rows
    // that lies below the collapsed height of 250.
    alertView.setClipsToBounds(objc::YES);
    orletWindow.addSubview(alertView);

    // The default look, at once turned to the light style.
    backdrop =
        named(_UIBackdropView(objc::alloc<_UIBackdropView>().initWithFrame(
                  CGRectZero, objc::YES, _UIBackdropViewSettings::settingsForPrivateStyle(0))),
              "backdrop");
    backdrop.transitionToPrivateStyle(2010);
    // Added before the other content, so the blur lies behind it.
    alertView.addSubview(backdrop);
}

void Peer::buildHeader(const Value& record) {
    const CGFloat W = kAlertWidth, F = kAlertFontSize;
    alertIcon =
        named(imageView(UIImage::imageWithContentsOfFile(utf8Text(kAssets + "battery.png"))),
              "alertIcon");
    alertIcon.setFrame(CGRectMake(15, 15, 30, 30));
    alertView.addSubview(alertIcon);

    titleLabel = named(viewWithFrame<UILabel>(CGRectMake(55, 15, 200, 15)), "titleLabel");
    titleLabel.setNumberOfLines(1);
    titleLabel.setFont(UIFont::boldSystemFontOfSize(F + 2));
    // A key missing from the record gives an empty label, here and for the other texts.
    titleLabel.setText(utf8Text(record.objectForKey("alertTitle").textOr("")));
    alertView.addSubview(titleLabel);

    messageLabel = named(viewWithFrame<UILabel>(CGRectMake(55, 30, 200, 15)), "messageLabel");
    messageLabel.setNumberOfLines(1);
    messageLabel.setFont(UIFont::systemFontOfSize(F));
    messageLabel.setText(utf8Text(record.objectForKey("alertMessage").textOr("")));
    alertView.addSubview(messageLabel);

    bolt = named(imageView(installedImage("bolt.png")), "bolt");
    bolt.setFrame(CGRectMake(W - 40, 20, 20, 20));
    // Visibility follows the record's charging flag, while the colour follows low power mode. The
    // two are independent.
    bolt.setHidden(!record.objectForKey("isCharging").boolValue());
    tintBolt();
    alertView.addSubview(bolt);
}

void Peer::buildPowerSavingButton(const Id& self) {
    const CGFloat W = kAlertWidth, F = kAlertFontSize;
    powerSavingButton = named(UIButton::buttonWithType(UIButtonTypeCustom), "powerSavingButton");
    powerSavingButton.setFrame(CGRectMake(15, 60, W - 30, 30));
    powerSavingButton.setBackgroundColor(darkMode ? grey(196 / 255.0, 0.5)
                                                  : grey(191 / 255.0, 0.5));
    powerSavingButton.layer().setCornerRadius(5);
    powerSavingButton.setClipsToBounds(objc::YES);
    powerSavingButton.setTitleColor(textColor(darkMode), UIControlStateNormal);
    powerSavingButton.titleLabel().setFont(UIFont::systemFontOfSize(F + 4));
    refreshPowerSavingTitle();
    powerSavingButton.addTarget(self, "powerSavingMode", UIControlEventTouchUpInside);
    alertView.addSubview(powerSavingButton);
}

// Icons and slider share a centre line: 115 + 20 / 2 and 105 + 40 / 2 are both 125. With a width
// of 300 the icons cover 5 to 25 and 275 to 295, and the slider 30 to 270.
void Peer::buildBrightnessRow(const Id& self) {
    const CGFloat W = kAlertWidth;
    auto brightnessIcon = [this](const char* file, const char* identifier, CGFloat x) {
        UIImageView icon = named(imageView(installedImage(file)), identifier);
        icon.setFrame(CGRectMake(x, 115, 20, 20));
        icon.setTintColor(textColor(darkMode));
        icon.setAlpha(darkMode ? 1.0 : 0.85);
        alertView.addSubview(icon);
        return icon;
    };
    lowBright = brightnessIcon("lowBright.png", "lowBright", 5);

    brightnessSlider =
        named(viewWithFrame<UISlider>(CGRectMake(30, 105, W - 60, 40)), "brightnessSlider");
    brightnessSlider.setMinimumValue(0);
    // A slider clamps its value to its range, so a screen at full brightness puts the thumb at the
    // right end, at 0.99.
    brightnessSlider.setMaximumValue(0.99f);
    brightnessSlider.setTintColor(UIColor::colorWithRed(0.5, 0.5, 0.5, 1));
    brightnessSlider.setValue(static_cast<float>(UIScreen::mainScreen().brightness()));
    brightnessSlider.addTarget(self, "adjustBrightness:", UIControlEventValueChanged);
    alertView.addSubview(brightnessSlider);

    highBright = brightnessIcon("highBright.png", "highBright", W - 25);
}

// Lays the enabled switches out in pages as wide as the panel. With none enabled no scroll view is
// made, and the space between the separators stays empty.
void Peer::buildToggleStrip() {
    const std::string bundlePath =
        kAssets + (darkMode ? "OrletFSDark.bundle" : "OrletFSLight.bundle");
    objc::NSBundle templateBundle = objc::NSBundle::bundleWithPath(utf8Text(bundlePath));
    const std::vector<std::string> identifiers = enabledSwitches();
    Id panel = objc::msgSend<Id>(Id(objc::objc_getClass("FSSwitchPanel")), "sharedPanel");
    if (identifiers.empty()) return;

    flipSwitchScrollView =
        named(viewWithFrame<UIScrollView>(CGRectMake(0, 150, kAlertWidth, kStripHeight)),
              "flipSwitchScrollView");
    flipSwitchScrollView.setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    flipSwitchScrollView.setPagingEnabled(objc::YES);
    flipSwitchScrollView.setScrollsToTop(objc::NO);
    flipSwitchScrollView.setShowsHorizontalScrollIndicator(objc::NO);
    flipSwitchScrollView.setShowsVerticalScrollIndicator(objc::NO);
    std::int32_t number = 0;
    for (const std::string& identifier : identifiers) {
        // Counts from 1, and before the check below, so a switch that yields no view leaves its
        // slot empty instead of moving the later ones up. The page count, taken from all
        // identifiers, then still fits the positions.
        ++number;
        Id button = objc::msgSend<Id>(panel, "buttonForSwitchIdentifier:usingTemplate:",
                                      utf8Text(identifier), templateBundle);
        if (!isKindOf(button, UIView::className)) continue;
        const UIView view = button;
        view.setFrame(CGRectMake(calculateXPositionForAppNumber(number, kAlertWidth, appsPerRow),
                                 (kStripHeight - kToggleSize) / 2, kToggleSize, kToggleSize));
        flipSwitchScrollView.addSubview(view);
    }
    // Rounds up so that a partly filled page counts: 7 switches at 3 a page give 2.33, so 3 pages
    // and a content width of 900 for a 300-point panel. Without the cast, a whole-number page size
    // would divide down to 2.
    const double pages =
        std::ceil(static_cast<double>(identifiers.size()) / effectiveSwitchesPerPage(appsPerRow));
    flipSwitchScrollView.setContentSize(CGSizeMake(pages * kAlertWidth, kStripHeight));
    alertView.addSubview(flipSwitchScrollView);
}

void Peer::buildDetailRows(const Value& record) {
    const CGFloat S = kAlertTextSpacing;
    for (const DetailRow& row : kDetailRows) {
        // The left column runs from 5 to S + 5, where the right one begins: at 175 for a spacing
        // of 170, at 160 for 155.
        const CGRect frame =
            row.rightColumn ? CGRectMake(S + 5, row.y, 140, 20) : CGRectMake(5, row.y, S, 20);
        UILabel label = named(viewWithFrame<UILabel>(frame), row.identifier);
        label.setFont(UIFont::systemFontOfSize(kAlertFontSize));
        label.setTextColor(textColor(darkMode));
        label.setText(utf8Text(record.objectForKey(row.key).textOr("")));
        // Has to follow setText, because the bold part is looked for in the text the label holds.
        boldSubstring(label, row.caption);
        alertView.addSubview(label);
        // Stores the label in the peer's field the row names, so that refresh and setDetailAlpha
        // can reach it.
        this->*row.member = label;
    }
}

void Peer::buildSwiper(const Id& self) {
    // An integer here, so the chevron's x below is a whole number: (300 - 36) / 2 is 132, and (275
    // - 36) / 2 is 119, not 119.5.
    const std::int32_t W = kAlertWidth;
    swiper = named(viewWithFrame<UIView>(CGRectMake(0, kCollapsedHeight - 30, W, 30)), "swiper");
    alertView.addSubview(swiper);
    auto pan = recognizer<UIPanGestureRecognizer>(self, "swipeGesture:");
    pan.setMinimumNumberOfTouches(1);
    pan.setMaximumNumberOfTouches(1);
    swiper.addGestureRecognizer(pan);
    // A tap on the strip closes the whole alert. Only a drag opens or closes the details.
    swiper.addGestureRecognizer(recognizer<UITapGestureRecognizer>(self, "_hideAlert"));

    // The system's chevron; on a system without it the grabber is simply absent.
    const char* chevronClass =
        systemVersion() >= 10.0f ? SBUIChevronView::className : SBUIChevronView::iOS9ClassName;
    objc::Class chevronView = objc::objc_getClass(chevronClass);
    // Leaves grabber empty. applyAppearance and setGrabberState still send it messages, which rely
    // on doing nothing for an empty object.
    if (!chevronView) return;
    SBUIChevronView chevron =
        named(SBUIChevronView(UIView(objc::msgSend<Id>(Id(chevronView), "alloc"))
                                  .initWithFrame(CGRectMake((W - 36) / 2, 10, 36, 10))),
              "grabber");
    chevron.setState(0, objc::NO);
    // Half a turn, so each chevron state is drawn upside down.
    chevron.setTransform(CGAffineTransformMakeRotation(std::numbers::pi));
    chevron.setAlpha(darkMode ? 0.5 : 0.75);
    chevron.setUserInteractionEnabled(objc::NO);
    swiper.addSubview(chevron);
    grabber = chevron;
}

// Runs after the header, backdrop and grabber exist. The backdrop was left in the light style, so
// only the dark theme needs a change here.
void Peer::applyAppearance() {
    const UIColor color = textColor(darkMode);
    titleLabel.setTextColor(color);
    messageLabel.setTextColor(color);
    if (darkMode) backdrop.transitionToPrivateStyle(2030);
    grabber.setColor(color);
}

// Sets the starting point that _showAlert animates away from: both views 10% too large and the
// window fully transparent. The detail rows start invisible because the first of them, at 220,
// lies inside the collapsed panel, where clipping alone would not hide them.
void Peer::prepareShowAnimation() {
    backgroundView.setTransform(CGAffineTransformMakeScale(1.1, 1.1));
    alertView.setTransform(CGAffineTransformMakeScale(1.1, 1.1));
    orletWindow.setAlpha(0);
    setDetailAlpha(0, 0);
}

UIView Peer::makeSeparator(CGFloat y) {
    UIView separator = viewWithFrame<UIView>(CGRectMake(0, y, kAlertWidth, 0.5));
    separator.setBackgroundColor(textColor(darkMode));
    separator.setAlpha(darkMode ? 0.25 : 0.4);
    alertView.addSubview(separator);
    return separator;
}

// ---- Rotation and live update.

void Peer::turn(long orientation, bool animated, const Id& self) {
    CGRect bounds = orletWindow.bounds();
    double angle = 0;
    // Only the width changes with the orientation, and the height stays the long side. On a 320 by
    // 568 screen a quarter turn gives a square of 568 by 568, which covers the screen once centred
    // on it.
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
    auto change = [self, angle, bounds] {
        Peer* peer = peerOf(self);
        if (!peer) return;
        // Size and place are set through bounds and centre, because a view's frame is not
        // meaningful while it has a rotation.
        peer->orletWindow.setTransform(CGAffineTransformMakeRotation(angle));
        peer->orletWindow.setBounds(bounds);
        peer->orletWindow.setCenter(CGPointMake(peer->screenWidth / 2, peer->screenHeight / 2));
    };
    if (animated)
        UIView::animateWithDuration(0.5, 0, UIViewAnimationOptionBeginFromCurrentState, change,
                                    nullptr);
    else
        change();
}

// Takes over the title, message, charging flag and four of the detail texts. The design capacity,
// wear level, theme and switches stay as they were built.
void Peer::refresh(const Value& record) {
    titleLabel.setText(utf8Text(record.objectForKey("alertTitle").textOr("")));
    messageLabel.setText(utf8Text(record.objectForKey("alertMessage").textOr("")));
    bolt.setHidden(!record.objectForKey("isCharging").boolValue());
    currentAmps.setText(utf8Text(record.objectForKey("currentCapacity").textOr("")));
    maxAmps.setText(utf8Text(record.objectForKey("maxCapacity").textOr("")));
    temprature.setText(utf8Text(record.objectForKey("temprature").textOr("")));
    cycles.setText(utf8Text(record.objectForKey("cycleCount").textOr("")));
    // New text arrives without the bold caption, so this must come after the last setText.
    boldCaptions();
}

void Peer::boldCaptions() {
    for (const DetailRow& row : kDetailRows)
        boldSubstring(this->*row.member, row.caption);
}

// ---- Controls.

void Peer::tintBolt() {
    bolt.setTintColor(lowPowerModeOn() ? UIColor::yellowColor() : UIColor::greenColor());
}

// Reads the current mode each time and names the opposite action, so it has to be called after a
// toggle, not before.
void Peer::refreshPowerSavingTitle() {
    powerSavingButton.setTitle(utf8Text(lowPowerModeOn() ? "Deactivate battery saving mode"
                                                         : "Activate battery saving mode"),
                               UIControlStateNormal);
}

void Peer::setGrabberState(NSInteger state) {
    grabber.setState(state, objc::YES);
}

// Handles one event of a drag on the bottom strip. While the finger moves, the panel follows it;
// when it lifts, the panel settles fully open or fully closed.
void Peer::swipe(const UIPanGestureRecognizer& recognizer, const Id& self) {
    // Each event resets the chevron. Only a drag that ends with the details open sets it to 1
    // below.
    setGrabberState(0);
    // Measured in the panel's own coordinates, so y is the distance from its top edge and the
    // window's rotation plays no part.
    const CGFloat y = recognizer.locationInView(alertView).y;
    switch (recognizer.state()) {
    case UIGestureRecognizerStateChanged:
        // Follows from 250 up to but not including 345. Outside that range the panel stays where
        // the last event put it.
        if (y >= kCollapsedHeight && y < kCollapsedHeight + kFollowRange) {
            // The part of the 70 extra points uncovered so far: at y 285 it is 35 / 70 = 0.5, so
            // the rows get alpha 0.5 and the separator 0.125. At 320 both reach the values
            // expandDetails sets.
            const float share = static_cast<float>((y - kCollapsedHeight) / kExpandedExtra);
            setDetailAlpha(share, share * 0.25f);
            UIView::animateWithDuration(0.01, [self, y] {
                if (Peer* peer = peerOf(self)) peer->followFinger(y);
            });
        }
        break;
    case UIGestureRecognizerStateEnded:
        // Where the finger lifts decides alone, not where the drag began. An open panel therefore
        // closes when it is released at 320 or less, and a closed one opens only past 320.
        if (y > kCollapsedHeight + kExpandedExtra) {
            UIView::animateWithDuration(0.25, [self] {
                if (Peer* peer = peerOf(self)) peer->expandDetails();
            });
            setGrabberState(1);
        } else {
            UIView::animateWithDuration(0.25, [self] {
                if (Peer* peer = peerOf(self)) peer->collapseDetails();
            });
        }
        break;
    default:
        break;
    }
}

void Peer::placePanel(CGFloat height, CGFloat swiperY, CGFloat separatorY) {
    alertView.setFrame(
        CGRectMake(alertFrame.origin.x, alertFrame.origin.y, alertFrame.size.width, height));
    // Centring after setting the frame overrides its origin, so only the stored width and the new
    // height count. The panel grows equally up and down: 35 points each way when it goes from 250
    // to 320. It also keeps the place right after a turn, when the stored x no longer fits.
    alertView.setCenter(backgroundView.center());
    swiper.setFrame(CGRectMake(0, swiperY, kAlertWidth, 30));
    lineView4.setFrame(CGRectMake(0, separatorY, kAlertWidth, 0.5));
}

void Peer::followFinger(CGFloat y) {
    // The same offsets as the two resting positions: at 250 they give 220 and 215, at 320 they
    // give 290 and 285, so the panel doesn't jump when it settles.
    placePanel(y, y - 30, y - 35);
}

void Peer::expandDetails() {
    const CGFloat height = kCollapsedHeight + kExpandedExtra;
    placePanel(height, height - 30, height - 35);
    setDetailAlpha(1, 0.25);
}

void Peer::collapseDetails() {
    placePanel(kCollapsedHeight, kCollapsedHeight - 30, kCollapsedHeight - 35);
    setDetailAlpha(0, 0);
}

void Peer::setDetailAlpha(CGFloat rows, CGFloat separator) {
    for (const UILabel& row : {currentAmps, maxAmps, temprature, designAmps, cycles, wearLevel})
        row.setAlpha(rows);
    lineView4.setAlpha(separator);
}

// ---- The instance's storage: the peer's pointer, none until the alert is initialised.

Peer* peerOf(const Id& alert) {
    void* storage = objc::object_getIndexedIvars(alert);
    Peer* peer = nullptr;
    if (storage) std::memcpy(&peer, storage, sizeof peer);
    return peer;
}

void setPeer(const Id& alert, Peer* peer) {
    if (void* storage = objc::object_getIndexedIvars(alert))
        std::memcpy(storage, &peer, sizeof peer);
}

// ---- The class's methods.

// Builds a new peer; one an earlier `init…` built goes first, with its window.
Id OrletAlert_initWithDataAndOrientation(Id self, SEL, Id record, long orientation) {
    if (!objc::object_getIndexedIvars(self)) return Id();
    // Deleting null does nothing, so a first init needs no check of its own.
    delete peerOf(self);
    // Stored before build runs, because turn, called at the end of build, looks the peer up
    // through the alert. Stored later, the first orientation would be silently skipped.
    setPeer(self, new Peer);
    peerOf(self)->build(self, foundation::unbox(record), orientation);
    return self;
}

// Has no effect before init, as there is no peer to hold the block.
void OrletAlert_setCompletion(Id self, SEL, Id completion) {
    if (Peer* peer = peerOf(self)) peer->completion = objc::Block<void()>(completion);
}

void OrletAlert_showAlert(Id self, SEL) {
    Peer* peer = peerOf(self);
    if (!peer) return;
    // Unhidden before the animation starts, while its alpha is still 0, so the fade begins from
    // nothing.
    peer->orletWindow.setHidden(objc::NO);
    UIView::animateWithDuration(
        0.2, 0, UIViewAnimationOptionCurveEaseOut,
        [self] {
            Peer* peer = peerOf(self);
            if (!peer) return;
            peer->backgroundView.setTransform(CGAffineTransformIdentity);
            peer->alertView.setTransform(CGAffineTransformIdentity);
            peer->orletWindow.setAlpha(1);
        },
        nullptr);
}

// Fades the window out, then takes it apart. _showAlert doesn't put the two views back, so showing
// the alert again needs a new init first.
void OrletAlert_hideAlert(Id self, SEL) {
    if (!peerOf(self)) return;
    UIView::animateWithDuration(
        0.2, 0, UIViewAnimationOptionCurveEaseOut,
        [self] {
            if (Peer* peer = peerOf(self)) peer->orletWindow.setAlpha(0);
        },
        [self](objc::BOOL) {
            // Looked up again because 0.2 seconds have passed and the peer may have gone in the
            // meantime.
            Peer* peer = peerOf(self);
            if (!peer) return;
            peer->backgroundView.removeFromSuperview();
            peer->alertView.removeFromSuperview();
            peer->orletWindow.setHidden(objc::YES);
            // A copy: the owner may replace the block, or drop this object, while it runs.
            const objc::Block<void()> completion = peer->completion;
            completion();
        });
}

void OrletAlert_adjustViewForOrientation(Id self, SEL, long orientation, objc::BOOL animated) {
    if (Peer* peer = peerOf(self)) peer->turn(orientation, animated, self);
}

void OrletAlert_updateData(Id self, SEL, Id record) {
    if (Peer* peer = peerOf(self)) peer->refresh(foundation::unbox(record));
}

void OrletAlert_powerSavingMode(Id self, SEL) {
    Peer* peer = peerOf(self);
    if (!peer) return;
    // Toggled first, since the title and the bolt's colour are both worked out from the mode in
    // force when they are refreshed.
    toggleLowPowerMode();
    peer->refreshPowerSavingTitle();
    peer->tintBolt();
}

void OrletAlert_adjustBrightness(Id self, SEL, Id slider) {
    // The transaction is shared by all alerts, so the sender must be a slider and the alert must
    // still have its peer before it is touched.
    if (peerOf(self) && isKindOf(slider, UISlider::className))
        setBrightnessFromSlider(slider, sliderTransaction);
}

void OrletAlert_swipeGesture(Id self, SEL, Id pan) {
    Peer* peer = peerOf(self);
    if (peer && isKindOf(pan, UIPanGestureRecognizer::className)) peer->swipe(pan, self);
}

// Highlight handlers the window carries for its button; nothing binds them to an event.
void OrletAlert_buttonTouchesBegan(Id, SEL, Id control) {
    if (isKindOf(control, UIView::className))
        UIView(control).setBackgroundColor(
            UIColor::colorWithRed(173 / 255.0, 216 / 255.0, 230 / 255.0, 0.25));
}
void OrletAlert_buttonTouchesCanceled(Id, SEL, Id control) {
    if (isKindOf(control, UIView::className))
        UIView(control).setBackgroundColor(UIColor::clearColor());
}

// Sent, through a reference that does not own it, when the last reference to the alert goes.
void OrletAlert_dealloc(Id self, SEL) {
    delete peerOf(self);
    // Clears the stored pointer so that peerOf gives null instead of a deleted peer.
    setPeer(self, nullptr);
}

// One method to register. The types string lists the return type, then self and the selector, then
// the arguments: "v@:qc" is void with a 64-bit integer and a BOOL, and "@?" stands for a block. It
// has to agree with the function's parameters.
struct MessageRow {
    const char* selector;
    objc::IMP implementation;
    const char* types;
};

// Built at the first registration: the class-load work runs while the plug-in's file-level
// values may not be initialised yet.
const std::vector<MessageRow>& messages() {
    static const std::vector<MessageRow> rows = {
        {"initWithData:andOrientation:", &OrletAlert_initWithDataAndOrientation, "@@:@q"},
        {"setCompletion:", &OrletAlert_setCompletion, "v@:@?"},
        {"_showAlert", &OrletAlert_showAlert, "v@:"},
        {"_hideAlert", &OrletAlert_hideAlert, "v@:"},
        {"adjustViewForOrientation:animated:", &OrletAlert_adjustViewForOrientation, "v@:qc"},
        {"updateData:", &OrletAlert_updateData, "v@:@"},
        {"powerSavingMode", &OrletAlert_powerSavingMode, "v@:"},
        {"adjustBrightness:", &OrletAlert_adjustBrightness, "v@:@"},
        {"swipeGesture:", &OrletAlert_swipeGesture, "v@:@"},
        {"buttonTouchesBegan:", &OrletAlert_buttonTouchesBegan, "v@:@"},
        {"buttonTouchesCanceled:", &OrletAlert_buttonTouchesCanceled, "v@:@"},
        {"dealloc", &OrletAlert_dealloc, "v@:"},
    };
    return rows;
}

} // namespace

objc::Class OrletAlert::registerClass() {
    // A repeated call returns the class already registered and adds nothing.
    if (objc::Class existing = objc::objc_getClass(className)) return existing;
    addCustomUILabelMethods();
    objc::Class cls = objc::objc_allocateClassPair(objc::objc_getClass(NSObject::className),
                                                   className, sizeof(Peer*));
    // The runtime gives no class when it can't create one, for example because the name is taken.
    // Callers get null.
    if (!cls) return nullptr;
    for (const MessageRow& row : messages())
        objc::class_addMethod(cls, objc::sel_registerName(row.selector), row.implementation,
                              row.types);
    // The methods are added before this call makes the class available by name, so a lookup
    // doesn't find it half filled.
    objc::objc_registerClassPair(cls);
    return cls;
}
