#pragma once

// NotificationsUI's long look (systems from 10.0): the expanded form of a notification, shown by
// SpringBoard over a dimmed, blurred screen. It shows the bulletin's app, title and message on a
// card and, in a second card under it, the entries of its action list as rows: a title entry as a
// button the user chooses, a custom entry as its content view.
//
// In the runtime:
//   NCNotificationRequest                  - (BBBulletin*)bulletin
//   NCNotificationLongLookViewController   - (NCNotificationRequest*)notificationRequest
//                                          - (UIView*)view       the root view
//                                          - (void)viewWillLayoutSubviews     does nothing here
//                                          - (void)_handleCloseButton:(id)sender  closes it
//   _NCNotificationViewControllerView      - (NCNotificationLongLookView*)contentView
//   NCNotificationLongLookView             - (NSArray*)interfaceActions (never none)
//                                          - (void)setInterfaceActions:(NSArray*)actions  copies
//
// Every layout pass of the root view sends `viewWillLayoutSubviews` to the controller through the
// runtime before the platform lays the cards out, so a replacement runs where the system calls
// it: once when the long look opens, again whenever a change of the action list or of the root's
// bounds (a rotation) asks for one.
//
// The bulletin is read by message: `section`, `title` and `message`; an object that answers none
// of them shows an empty card. Its icon is asked with `sectionIconImageWithFormat:` through the
// runtime, as SpringBoard asks wherever it draws a bulletin.

#include "platform/foundation/NSArray.h"
#include "platform/foundation/environment.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIButton;
class UIImage;
class UIImageView;
class UILabel;

class NCNotificationRequest final : public objc::Object {
public:
    static constexpr const char* className = "NCNotificationRequest";

    static std::shared_ptr<NCNotificationRequest> requestWithBulletin(objc::Id bulletin);
    const objc::Id& bulletin() const { return bulletin_; }

private:
    objc::Id bulletin_;
};

// The content view: the notification's card and the card of its actions.
class NCNotificationLongLookView final : public UIView {
public:
    static constexpr const char* className = "NCNotificationLongLookView";

    void initWithFrame(CGRect frame) override;
    void showBulletin(std::shared_ptr<UIImage> icon, const std::string& app,
                      const std::string& title, const std::string& message);
    // The close button sends `_handleCloseButton:` to `target`.
    void closeButtonTarget(const objc::Id& target);

    const std::shared_ptr<NSArray>& interfaceActions() const { return interfaceActions_; }
    // Keeps an immutable copy (none: an empty list) and asks for a layout pass.
    void setInterfaceActions(const objc::Id& actions);
    // How tall the two cards are for the current action list.
    double preferredHeight() const;

    void layoutSubviews() override;
    // A title row was tapped: its entry is chosen.
    void actionRowTapped(const UIView& row);

private:
    void rebuildRows();

    std::shared_ptr<UIView> notificationPlatter;
    std::shared_ptr<UIImageView> appIcon;
    std::shared_ptr<UILabel> appLabel, titleLabel, messageLabel;
    std::shared_ptr<UIButton> closeButton;
    std::shared_ptr<UIView> actionsPlatter;
    std::shared_ptr<NSArray> interfaceActions_;
    std::shared_ptr<NSArray> shownActions_; // the list the rows were built for
    std::vector<std::shared_ptr<UIView>> rows_;
};

class _NCNotificationViewControllerView final : public UIView {
public:
    static constexpr const char* className = "_NCNotificationViewControllerView";

    void initWithFrame(CGRect frame) override;
    const std::shared_ptr<NCNotificationLongLookView>& contentView() const { return contentView_; }
    void setController(const objc::Id& controller) { controller_ = controller; }
    long layoutPasses() const { return layoutPasses_; }

    // Sends `viewWillLayoutSubviews` to the controller, then places the cards.
    void layoutSubviews() override;

private:
    std::shared_ptr<NCNotificationLongLookView> contentView_;
    objc::WeakId controller_;
    long layoutPasses_ = 0;
};

class NCNotificationLongLookViewController final : public objc::Object {
public:
    static constexpr const char* className = "NCNotificationLongLookViewController";

    const std::shared_ptr<NCNotificationRequest>& notificationRequest() const { return request_; }
    // The root view; a class other than the platform's may stand in for it (a test's).
    const std::shared_ptr<UIView>& view() const { return view_; }
    bool isOpen() const { return window_ != nullptr; }

    // Shows the long look of `request` in a window of its own; the first layout pass follows on
    // the main queue.
    void present(std::shared_ptr<NCNotificationRequest> request, std::shared_ptr<UIView> root);
    // `_handleCloseButton:`: the long look leaves the screen. Closing a closed one does nothing.
    void close();
    // Turns the root view to an interface orientation (1 to 4; others read as portrait).
    void turn(long orientation);

private:
    std::shared_ptr<NCNotificationRequest> request_;
    std::shared_ptr<UIView> view_;
    std::shared_ptr<UIWindow> window_;
};

namespace frameworks {

// SpringBoard's long looks, one at a time: what the user does to them (failures the user caused
// raise std::runtime_error), and what SpringBoard does when its interface turns.
//
// Expands `bulletin` into a new long look (closing one still open) and answers its controller.
// Raises on a system without the long look.
std::shared_ptr<NCNotificationLongLookViewController> expandLongLook(const objc::Id& bulletin);
// The latest long look, open or closed; none before the first.
std::shared_ptr<NCNotificationLongLookViewController> latestLongLook();
// Chooses the entry titled `title` of the open long look.
void chooseLongLookEntry(const std::string& title);
// The user taps the close button of the open long look.
void closeLongLook();
// Whether a long look is open now.
bool longLookOpen();
// SpringBoard turned to `orientation`: the open long look turns with it.
void turnLongLook(long orientation);
// What the latest long look shows: whether it is open, its bulletin's texts, how many layout
// passes its root view has had, and the entries of its action list (whatever objects they are).
struct LongLookDescription {
    bool open = false;
    std::string section, title, message;
    long layoutPasses = 0;
    std::vector<objc::Id> entries;
};
// None before the first long look.
std::optional<LongLookDescription> describeLongLook();
// Forgets the latest long look, as a process being set up has had none.
void forgetLongLooks();

void registerLongLookClasses(const platform::Profile& profile);

} // namespace frameworks
