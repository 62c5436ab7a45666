/*
 * Opens a notification's long look in a window of its own and lets SpringBoard choose an entry,
 * close it, turn it or describe it. One slot holds the latest controller and keeps it after
 * closing, so its texts can still be read. `expandLongLook` closes the previous look, stores a new
 * controller, has it present its views, then turns them to the current interface. The close button
 * and the action rows reach this code through runtime methods, so `registerLongLookClasses` has to
 * run before a look is expanded.
 */
#include "platform/frameworks/springboard/longlook.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/value.h"
#include "platform/frameworks/springboard/banner_controller.h"
#include "platform/frameworks/springboard/stock_actions.h"
#include "platform/uikit/UIInterfaceAction.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/registration.h"

#include <cctype>
#include <numbers>
#include <stdexcept>

using objc::Id;
using objc::SEL;
using uikit::receiver;

namespace {

// With UIKit's usual levels (status bar 1000, alert 2000) this is 1050: over the status bar, under
// an alert.
constexpr UIWindowLevel kLongLookLevel = UIWindowLevelStatusBar + 50;
constexpr long kDimmedBlurStyle = 1;

// Returned by reference so that callers can replace or empty the slot. A filled slot does not mean
// an open look: `close()` leaves it as it is.
std::shared_ptr<NCNotificationLongLookViewController>& latestSlot() {
    static std::shared_ptr<NCNotificationLongLookViewController> latest;
    return latest;
}

// Reads one text from a bulletin of whatever class. An object without the method, or an answer
// that is not text, gives "". The selector must name a method that returns an object, since the
// answer is read as an `Id`.
std::string bulletinText(const Id& bulletin, const char* selector) {
    SEL sel = objc::sel_registerName(selector);
    if (!objc::respondsToSelector(bulletin, sel)) return "";
    return foundation::unbox(objc::msgSend<Id>(bulletin, sel)).textOr("");
}

// The header names the app a section belongs to: the last part of its identifier when the
// platform knows no name for it.
std::string appName(const std::string& section) {
    static const std::pair<const char*, const char*> names[] = {
        {"com.apple.Preferences", "SETTINGS"},
        {"com.apple.MobileSMS", "MESSAGES"},
    };
    for (const auto& [identifier, name] : names)
        if (section == identifier) return name;
    // Without a dot, `rfind` gives `npos`, and adding 1 wraps to 0, so the whole identifier is
    // kept: "com.example.mail" gives "MAIL" and "clock" gives "CLOCK".
    std::string last = section.substr(section.rfind('.') + 1);
    // `toupper` is undefined for negative values other than EOF, which a plain `char` may hold for
    // non-ASCII bytes, hence the cast.
    for (char& c : last)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return last;
}

// The guard for what a user does to a look: it throws both before the first look and after the
// latest was closed. The returned pointer keeps the controller alive while the caller works on it.
std::shared_ptr<NCNotificationLongLookViewController> openLongLook() {
    auto latest = latestSlot();
    if (!latest || !latest->isOpen()) throw std::runtime_error("no long look is open");
    return latest;
}

// Null when the root view is not the platform's class, so callers must check before reading the
// entries.
std::shared_ptr<NCNotificationLongLookView>
contentOf(const NCNotificationLongLookViewController& look) {
    auto root = std::dynamic_pointer_cast<_NCNotificationViewControllerView>(look.view());
    return root ? root->contentView() : nullptr;
}

// Answers the first match in list order, so a second entry with the same title is not reached.
// Custom entries are skipped even if their title matches, and so are objects that are not
// interface actions.
std::shared_ptr<UIInterfaceAction> entryTitled(const NCNotificationLongLookViewController& look,
                                               const std::string& title) {
    auto content = contentOf(look);
    if (!content) return nullptr;
    for (const Id& entry : content->interfaceActions()->objects())
        if (auto action = entry.as<UIInterfaceAction>();
            action && !action->customContentView() && action->title() == title)
            return action;
    return nullptr;
}

} // namespace

std::shared_ptr<NCNotificationRequest> NCNotificationRequest::requestWithBulletin(Id bulletin) {
    auto request = uikit::instanceOf<NCNotificationRequest>();
    request->bulletin_ = std::move(bulletin);
    return request;
}

void NCNotificationLongLookViewController::present(std::shared_ptr<NCNotificationRequest> request,
                                                   std::shared_ptr<UIView> root) {
    request_ = std::move(request);
    view_ = std::move(root);
    CGRect screen = UIScreen::mainScreen()->bounds();
    window_ = makeView<UIWindow>(screen);
    window_->setAccessibilityIdentifier("longLookWindow");
    window_->setWindowLevel(kLongLookLevel);
    auto backdrop = makeBackdropView(
        screen, true, _UIBackdropViewSettings::settingsForPrivateStyle(kDimmedBlurStyle));
    backdrop->setAccessibilityIdentifier("longLookBackdrop");
    window_->addSubview(backdrop);
    view_->setFrame(screen);
    view_->setAccessibilityIdentifier("longLook");
    window_->addSubview(view_);
    // A root view of another class is still shown, but gets no controller, no texts and no close
    // target.
    if (auto platformRoot = std::dynamic_pointer_cast<_NCNotificationViewControllerView>(view_)) {
        // The root keeps the controller weakly while the controller owns the root through `view_`;
        // a strong link back would keep both alive for good.
        platformRoot->setController(self());
        Id bulletin = request_ ? request_->bulletin() : Id();
        std::shared_ptr<UIImage> icon;
        if (objc::respondsToSelector(bulletin,
                                     objc::sel_registerName("sectionIconImageWithFormat:")))
            icon = frameworks::askBulletinIcon(bulletin, frameworks::ListIconFormat).as<UIImage>();
        platformRoot->contentView()->showBulletin(icon, appName(bulletinText(bulletin, "section")),
                                                  bulletinText(bulletin, "title"),
                                                  bulletinText(bulletin, "message"));
        platformRoot->contentView()->closeButtonTarget(self());
    }
    // This asks for a layout pass, which comes later on the main queue, so `expandLongLook` can
    // still turn the view before the first one.
    view_->setNeedsLayout();
    window_->makeKeyAndVisible();
}

// `window_` doubles as the open flag, so a second call returns early and "longLookClosed" is
// recorded once per look. The request and the root view stay for `describeLongLook`.
void NCNotificationLongLookViewController::close() {
    if (!window_) return;
    // Hidden before the pointer is dropped, because the window would stay on screen if something
    // else still held it.
    window_->setHidden(true);
    window_.reset();
    frameworks::springBoardActions().push_back("longLookClosed");
}

// Lays the root out in the interface's own size and rotates it about the screen's centre. On a 375
// x 667 screen, orientation 3 gives bounds of 667 x 375, a quarter turn and the centre (187.5,
// 333.5), which covers the screen exactly. Portrait sets angle 0, undoing an earlier turn.
void NCNotificationLongLookViewController::turn(long orientation) {
    if (!window_ || !view_) return;
    CGRect screen = UIScreen::mainScreen()->bounds();
    double angle = 0;
    CGSize size = screen.size;
    if (orientation == 2) angle = std::numbers::pi;
    if (orientation == 3 || orientation == 4) {
        angle = orientation == 3 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
        size = CGSizeMake(screen.size.height, screen.size.width);
    }
    // Bounds and centre are set instead of the frame, which UIKit leaves undefined under a
    // transform that is not the identity.
    view_->setTransform(CGAffineTransformMakeRotation(angle));
    view_->setBounds(CGRectMake(0, 0, size.width, size.height));
    view_->setCenter(CGPointMake(screen.size.width / 2, screen.size.height / 2));
}

namespace frameworks {

std::shared_ptr<NCNotificationLongLookViewController> expandLongLook(const Id& bulletin) {
    // Checked before the previous look is touched, so a failure here leaves the slot unchanged.
    if (!objc::objc_getClass(NCNotificationLongLookViewController::className))
        throw std::runtime_error("this system has no long look (it came with iOS 10)");
    if (auto previous = latestSlot()) previous->close();
    auto controller = objc::make<NCNotificationLongLookViewController>(
        NCNotificationLongLookViewController::className);
    // Stored before `present`, so code that runs while the bulletin is asked for its icon and
    // texts already finds the new controller.
    latestSlot() = controller;
    controller->present(NCNotificationRequest::requestWithBulletin(bulletin),
                        makeView<_NCNotificationViewControllerView>());
    // Must follow `present`: `turn` returns at once while there is no window or root view.
    controller->turn(UIApplication::activeInterfaceOrientation());
    return controller;
}

std::shared_ptr<NCNotificationLongLookViewController> latestLongLook() {
    return latestSlot();
}

// Searches the action list and not the rows, so an entry can be chosen before a layout pass has
// built its row. An entry that refuses to be chosen raises too.
void chooseLongLookEntry(const std::string& title) {
    auto look = openLongLook();
    auto entry = entryTitled(*look, title);
    if (!entry) throw std::runtime_error("the long look has no entry \"" + title + "\"");
    if (!entry->choose()) throw std::runtime_error("\"" + title + "\" cannot be chosen");
}

// Sent as a message instead of calling `close()`, so a replaced `_handleCloseButton:` runs just as
// it does for a tap on the button.
void closeLongLook() {
    objc::msgSend<void>(Id(openLongLook()), "_handleCloseButton:", Id());
}

bool longLookOpen() {
    auto latest = latestSlot();
    return latest && latest->isOpen();
}

void turnLongLook(long orientation) {
    if (auto latest = latestSlot()) latest->turn(orientation);
}

std::optional<LongLookDescription> describeLongLook() {
    auto look = latestSlot();
    if (!look) return std::nullopt;
    Id bulletin = look->notificationRequest() ? look->notificationRequest()->bulletin() : Id();
    auto root = std::dynamic_pointer_cast<_NCNotificationViewControllerView>(look->view());
    // The values follow the order of the struct's fields; keep both in step.
    LongLookDescription description{look->isOpen(),
                                    bulletinText(bulletin, "section"),
                                    bulletinText(bulletin, "title"),
                                    bulletinText(bulletin, "message"),
                                    root ? root->layoutPasses() : 0,
                                    {}};
    // Copies the list, so later changes to the actions do not alter the description. With another
    // class of root view it stays empty.
    if (root) description.entries = root->contentView()->interfaceActions()->objects();
    return description;
}

// Drops the reference without calling `close()`: no window is hidden and no "longLookClosed" is
// recorded.
void forgetLongLooks() {
    latestSlot().reset();
}

namespace {

// The unary plus turns each lambda into a plain function pointer. In the type strings, "@@:"
// returns an object and takes just self and the selector, while "v@:@" returns nothing and takes
// one object more.
void defineControllerMethods(objc::Class controller) {
    auto& runtime = objc::Runtime::shared();
    runtime.define(
        controller, "notificationRequest",
        +[](Id self, SEL) -> Id {
            return receiver<NCNotificationLongLookViewController>(self)->notificationRequest();
        },
        "@@:");
    runtime.define(
        controller, "view",
        +[](Id self, SEL) -> Id {
            return receiver<NCNotificationLongLookViewController>(self)->view();
        },
        "@@:");
    // Defined although empty, because the root view sends it on each layout pass without asking
    // whether the controller responds.
    runtime.define(
        controller, "viewWillLayoutSubviews", +[](Id, SEL) {}, "v@:");
    runtime.define(
        controller, "_handleCloseButton:",
        +[](Id self, SEL, Id) { receiver<NCNotificationLongLookViewController>(self)->close(); },
        "v@:@");
}

void defineViewMethods(objc::Class root, objc::Class content) {
    auto& runtime = objc::Runtime::shared();
    runtime.define(
        root, "contentView",
        +[](Id self, SEL) -> Id {
            return receiver<_NCNotificationViewControllerView>(self)->contentView();
        },
        "@@:");
    runtime.define(
        content, "interfaceActions",
        +[](Id self, SEL) -> Id {
            return receiver<NCNotificationLongLookView>(self)->interfaceActions();
        },
        "@@:");
    runtime.define(
        content, "setInterfaceActions:",
        +[](Id self, SEL, Id actions) {
            receiver<NCNotificationLongLookView>(self)->setInterfaceActions(actions);
        },
        "v@:@");
    runtime.define(
        content, "_actionRowTapped:",
        +[](Id self, SEL, Id row) {
            // The row is passed on by reference and matched by address, so a sender that is not a
            // view is dropped here.
            if (auto view = row.as<UIView>())
                receiver<NCNotificationLongLookView>(self)->actionRowTapped(*view);
        },
        "v@:@");
}

} // namespace

void registerLongLookClasses(const platform::Profile& profile) {
    forgetLongLooks();
    // Leaving the classes unregistered is what makes `expandLongLook` raise on such a system.
    if (!platform::systemHasClass(profile, NCNotificationLongLookViewController::className)) return;
    registerInterfaceActionClass();
    objc::Runtime::shared().define(
        uikit::registerClass<NCNotificationRequest>("NSObject"), "bulletin",
        +[](Id self, SEL) { return receiver<NCNotificationRequest>(self)->bulletin(); }, "@@:");
    defineControllerMethods(
        uikit::registerClass<NCNotificationLongLookViewController>("UIViewController"));
    defineViewMethods(uikit::registerClass<_NCNotificationViewControllerView>(UIView::className),
                      uikit::registerClass<NCNotificationLongLookView>(UIView::className));
}

} // namespace frameworks
