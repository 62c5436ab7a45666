/*
 * Shows the system's low battery alert: a dimmed screen with a card offering "Close" and "Low
 * Power Mode". `present` builds the window, keeps it in a single shared record and turns it to the
 * current interface; `dismiss` and both buttons end in `putAway`, which empties that record. The
 * buttons send runtime messages to the alert item, so `registerMethods` must have added those
 * methods to its class before a tap can work.
 */
#include "platform/frameworks/springboard/low_power_alert.h"

#include "platform/frameworks/services/battery.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBackdropView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <numbers>
#include <string>

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

// The card is 270 x 126 (82 of text and 44 of buttons), and each button takes half the width, 135.
constexpr double cardWidth = 270;
constexpr double textHeight = 82; // the title and the message over the buttons
constexpr double buttonHeight = 44;

// The fields are filled together by `present` and emptied together by `putAway`; a null window
// means that no alert is shown.
struct AlertOnScreen {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> root; // turns with the interface
    Id item;                      // the buttons' target, which they hold weakly
};

AlertOnScreen& alert() {
    static AlertOnScreen current;
    return current;
}

// Hands the view back with its own type, so it can be named in the expression that makes it.
template <class T> std::shared_ptr<T> named(std::shared_ptr<T> view, const char* identifier) {
    view->setAccessibilityIdentifier(identifier);
    return view;
}

std::shared_ptr<UILabel> centredLabel(const char* identifier, CGRect frame, std::string text,
                                      std::shared_ptr<UIFont> font) {
    auto label = named(makeView<UILabel>(frame), identifier);
    label->setText(std::move(text));
    label->setFont(std::move(font));
    label->setTextAlignment(NSTextAlignmentCenter);
    return label;
}

std::shared_ptr<UIView> hairline(CGRect frame) {
    auto line = makeView<UIView>(frame);
    line->setBackgroundColor(UIColor::colorWithWhite(0, 0.2));
    return line;
}

// `action` must be one of the selectors that `registerMethods` defines on the item's class. `x` is
// 0 for the left half and 135 for the right; the row's top and height are fixed.
std::shared_ptr<UIButton> button(const char* identifier, double x, const char* title, bool bold,
                                 const Id& target, const char* action) {
    auto button = named(UIButton::buttonWithType(UIButtonTypeSystem), identifier);
    button->setFrame(CGRectMake(x, textHeight, cardWidth / 2, buttonHeight));
    button->setTitle(std::string(title), UIControlStateNormal);
    button->titleLabel()->setFont(bold ? UIFont::boldSystemFontOfSize(16)
                                       : UIFont::systemFontOfSize(16));
    button->addTarget(target, action, UIControlEventTouchUpInside);
    return button;
}

std::shared_ptr<UIView> card(const Id& item) {
    auto card = named(makeView<UIView>(CGRectMake(0, 0, cardWidth, textHeight + buttonHeight)),
                      "stockAlert");
    card->setCornerRadius(13);
    // Cuts the backdrop to the rounded corners.
    card->setClipsToBounds(true);
    auto backdrop = makeBackdropView(CGRectZero, true, _UIBackdropViewSettings::defaultSettings());
    backdrop->transitionToPrivateStyle(2010);
    // Added first, so it lies behind the texts, lines and buttons.
    card->addSubview(backdrop);
    card->addSubview(centredLabel("stockAlertTitle", CGRectMake(16, 19, cardWidth - 32, 22),
                                  "Low Battery", UIFont::boldSystemFontOfSize(17)));
    // Read once while the card is built; a later change of the level does not alter an alert
    // already on screen.
    std::string left = std::to_string(batteryState().level) + "% of battery remaining";
    card->addSubview(centredLabel("stockAlertMessage", CGRectMake(16, 43, cardWidth - 32, 18), left,
                                  UIFont::systemFontOfSize(13)));
    // The horizontal line ends where the buttons start (81.5 to 82), and the vertical one
    // straddles the middle (134.75 to 135.25).
    card->addSubview(hairline(CGRectMake(0, textHeight - 0.5, cardWidth, 0.5)));
    card->addSubview(hairline(CGRectMake(cardWidth / 2 - 0.25, textHeight, 0.5, buttonHeight)));
    // "Close" is the alert's cancelling button, in bold.
    card->addSubview(button("stockCloseButton", 0, "Close", true, item, "dismiss"));
    card->addSubview(button("stockLowPowerButton", cardWidth / 2, "Low Power Mode", false, item,
                            "_enableLowPowerMode"));
    return card;
}

// The alert's root holds the dimmed screen and the card, laid out for the interface and turned
// onto the screen with it.
void turn(long orientation) {
    AlertOnScreen& shown = alert();
    // A rotation with no alert on screen ends here.
    if (!shown.root) return;
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    double angle = 0;
    CGSize size = screen;
    if (orientation == UIInterfaceOrientationPortraitUpsideDown) angle = std::numbers::pi;
    if (orientation == UIInterfaceOrientationLandscapeRight ||
        orientation == UIInterfaceOrientationLandscapeLeft) {
        angle = orientation == UIInterfaceOrientationLandscapeRight ? std::numbers::pi / 2
                                                                    : -std::numbers::pi / 2;
        // The interface is as wide as the screen is tall in landscape: a 320 x 568 screen gives a
        // root of 568 x 320.
        size = CGSizeMake(screen.height, screen.width);
    }
    shown.root->setTransform(CGAffineTransformMakeRotation(angle));
    shown.root->setBounds(CGRectMake(0, 0, size.width, size.height));
    shown.root->setCenter(CGPointMake(screen.width / 2, screen.height / 2));
    // The dimming view is recognised by its identifier and stretched; other children keep their
    // size and are centred. In that 568 x 320 root the card's centre is (284, 160), so its corner
    // is at (149, 97).
    for (const auto& child : shown.root->subviews())
        if (child->accessibilityIdentifier() == "stockAlertDimming")
            child->setFrame(CGRectMake(0, 0, size.width, size.height));
        else
            child->setCenter(CGPointMake(size.width / 2, size.height / 2));
}

// Has the shape of a runtime method so that it can serve as the item's `dismiss`, but uses neither
// argument; C++ callers pass an empty `Id` and a null selector. With no alert shown it changes
// nothing visible.
void putAway(Id, SEL) {
    AlertOnScreen& shown = alert();
    if (shown.window) shown.window->setHidden(true);
    // Releases the window, the root and the item together, which also makes `shown()` false.
    shown = AlertOnScreen{};
}

// The "Low Power Mode" button: turns the mode on, then closes the alert the same way as "Close".
void enableLowPowerMode(Id self, SEL selector) {
    setLowPowerMode(1);
    putAway(self, selector);
}

} // namespace

void StockLowPowerAlert::present(const Id& item) {
    // An alert still on screen is hidden first; overwriting the record alone would lose the
    // pointer needed to hide it.
    putAway(Id(), nullptr);
    AlertOnScreen& shown = alert();
    CGRect screen = UIScreen::mainScreen()->bounds();
    // Keeps the item alive for as long as its buttons may send to it.
    shown.item = item;
    shown.window = named(makeView<UIWindow>(screen), "stockAlertWindow");
    shown.window->setWindowLevel(UIWindowLevelAlert);
    shown.root = named(makeView<UIView>(screen), "stockAlertRoot");
    auto dimming = named(makeView<UIView>(screen), "stockAlertDimming");
    dimming->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    // Goes in before the card, so that the card lies above it.
    shown.root->addSubview(dimming);
    shown.root->addSubview(card(item));
    shown.window->addSubview(shown.root);
    // Needed in portrait too: the card is made at the origin, and it is `turn` that centres it. It
    // therefore comes after the children are added and before the window is shown.
    turn(UIApplication::activeInterfaceOrientation());
    shown.window->makeKeyAndVisible();
}

void StockLowPowerAlert::dismiss() {
    putAway(Id(), nullptr);
}

bool StockLowPowerAlert::shown() {
    return alert().window != nullptr;
}

void StockLowPowerAlert::interfaceDidRotate(long orientation) {
    turn(orientation);
}

// Starts with an empty record, without hiding a window. The item's class must already be
// registered; if the system has none, no methods are defined.
void StockLowPowerAlert::registerMethods() {
    alert() = AlertOnScreen{};
    objc::Class item = objc::objc_getClass("SBLowPowerAlertItem");
    if (!item) return;
    objc::Runtime::shared().define(item, "dismiss", &putAway, "v@:");
    objc::Runtime::shared().define(item, "_enableLowPowerMode", &enableLowPowerMode, "v@:");
}

} // namespace frameworks
