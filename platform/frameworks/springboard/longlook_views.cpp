// The long look's views: the root view that hands each layout pass to its controller first, and
// the content view with the notification's card and the rows of its actions.

#include "platform/frameworks/springboard/longlook.h"
#include "platform/uikit/UIInterfaceAction.h"
#include "platform/uikit/UIKit.h"

#include <algorithm>

using objc::Id;

namespace {

// The platform's look, in points.
constexpr double kCardTop = 28;            // under the status bar
constexpr double kCardMargin = 8;          // from the screen's edges
constexpr double kCardWidestWidth = 398;   // on wide screens the cards stay this wide, centred
constexpr double kCardGap = 8;             // between the notification and its actions
constexpr double kPlatterHeight = 116;     // header, title and two lines of message
constexpr double kTitleRowHeight = 57;     // a title entry
constexpr double kCustomRowHeight = 100;   // a custom entry whose view has no height of its own
constexpr double kCustomContentInset = 45; // a custom view's left edge in its row
constexpr double kCornerRadius = 13;

std::shared_ptr<UIColor> cardColor() {
    return UIColor::colorWithWhite(0.98, 0.94);
}

std::shared_ptr<UILabel> label(CGRect frame, double size, bool bold, const char* identifier) {
    auto made = makeView<UILabel>(frame);
    made->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
    made->setTextColor(UIColor::blackColor());
    made->setAccessibilityIdentifier(identifier);
    return made;
}

std::shared_ptr<UIInterfaceAction> actionOf(const Id& object) {
    return object.as<UIInterfaceAction>();
}

double rowHeight(const UIInterfaceAction* action) {
    if (!action || !action->customContentView()) return kTitleRowHeight;
    double own = action->customContentView()->bounds().size.height;
    return own > 0 ? own : kCustomRowHeight;
}

// A title entry's row: a button that chooses it, in the platform's blue (bold when preferred),
// grey when it cannot be chosen.
std::shared_ptr<UIView> titleRow(const UIInterfaceAction& action, const Id& contentView) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(action.title(), UIControlStateNormal);
    button->setTitleColor(action.isEnabled() ? UIColor::systemBlueColor()
                                             : UIColor::colorWithWhite(0.56, 1),
                          UIControlStateNormal);
    button->titleLabel()->setFont(action.isPreferred() ? UIFont::boldSystemFontOfSize(20)
                                                       : UIFont::systemFontOfSize(20));
    button->setEnabled(action.isEnabled());
    button->addTarget(contentView, "_actionRowTapped:", UIControlEventTouchUpInside);
    return button;
}

// A custom entry's row holds its view, which the layout sizes to the row; the view's controls
// take touches whether or not the entry can be chosen.
std::shared_ptr<UIView> customRow(const UIInterfaceAction& action) {
    auto row = makeView<UIView>();
    row->addSubview(action.customContentView());
    return row;
}

// A custom view fills its row from the custom inset, whatever size it was made with (a view made
// 0 x 0 grows to the row, its subviews moved by their autoresizing), so a finger on what it shows
// reaches it.
void fillRow(UIView& content, CGSize row) {
    content.setFrame(CGRectMake(kCustomContentInset, 0,
                                std::max(row.width - kCustomContentInset, 0.0), row.height));
}

} // namespace

// ---- The content view.

void NCNotificationLongLookView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    interfaceActions_ = NSArray::arrayWithObjects({});
    notificationPlatter = makeView<UIView>();
    notificationPlatter->setAccessibilityIdentifier("notificationPlatter");
    actionsPlatter = makeView<UIView>();
    actionsPlatter->setAccessibilityIdentifier("actionsPlatter");
    for (const auto& platter : {notificationPlatter, actionsPlatter}) {
        platter->setBackgroundColor(cardColor());
        platter->setCornerRadius(kCornerRadius);
        platter->setClipsToBounds(true);
        addSubview(platter);
    }
    appIcon = makeImageView(nullptr);
    appIcon->setFrame(CGRectMake(16, 8, 20, 20));
    appIcon->setAccessibilityIdentifier("appIcon");
    appLabel = label(CGRectMake(44, 8, 200, 20), 13, false, "appLabel");
    appLabel->setTextColor(UIColor::colorWithWhite(0.4, 1));
    titleLabel = label(CGRectZero, 17, true, "titleLabel");
    messageLabel = label(CGRectZero, 15, false, "messageLabel");
    messageLabel->setNumberOfLines(2);
    closeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    closeButton->setAccessibilityIdentifier("closeButton");
    closeButton->setTitle("\u2715", UIControlStateNormal);
    closeButton->setTitleColor(UIColor::colorWithWhite(0.4, 1), UIControlStateNormal);
    closeButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    for (const std::shared_ptr<UIView>& view : std::initializer_list<std::shared_ptr<UIView>>{
             appIcon, appLabel, titleLabel, messageLabel, closeButton})
        notificationPlatter->addSubview(view);
}

void NCNotificationLongLookView::showBulletin(std::shared_ptr<UIImage> icon, const std::string& app,
                                              const std::string& title,
                                              const std::string& message) {
    appIcon->setImage(std::move(icon));
    appLabel->setText(app);
    titleLabel->setText(title);
    messageLabel->setText(message);
}

void NCNotificationLongLookView::closeButtonTarget(const Id& target) {
    closeButton->addTarget(target, "_handleCloseButton:", UIControlEventTouchUpInside);
}

void NCNotificationLongLookView::setInterfaceActions(const Id& actions) {
    auto given = actions.as<NSArray>();
    interfaceActions_ = given ? given->copy() : NSArray::arrayWithObjects({});
    setNeedsLayout();
    if (auto root = superview()) root->setNeedsLayout(); // the cards change height
}

double NCNotificationLongLookView::preferredHeight() const {
    double rows = 0;
    for (const Id& entry : interfaceActions_->objects())
        rows += rowHeight(actionOf(entry).get());
    return kPlatterHeight + (rows > 0 ? kCardGap + rows : 0);
}

void NCNotificationLongLookView::rebuildRows() {
    for (const auto& row : rows_)
        row->removeFromSuperview();
    rows_.clear();
    Id self = this->self();
    for (const Id& entry : interfaceActions_->objects()) {
        auto action = actionOf(entry);
        std::shared_ptr<UIView> row;
        if (action && action->customContentView())
            row = customRow(*action);
        else if (action)
            row = titleRow(*action, self);
        else
            row = makeView<UIView>(); // not an entry: an empty row
        row->setAccessibilityIdentifier("actionRow" + std::to_string(rows_.size() + 1));
        actionsPlatter->addSubview(row);
        rows_.push_back(row);
    }
    shownActions_ = interfaceActions_;
}

void NCNotificationLongLookView::layoutSubviews() {
    if (shownActions_ != interfaceActions_) rebuildRows();
    const double width = bounds().size.width;
    closeButton->setFrame(CGRectMake(width - 40, 4, 36, 28));
    titleLabel->setFrame(CGRectMake(16, 40, width - 32, 22));
    messageLabel->setFrame(CGRectMake(16, 64, width - 32, 40));
    notificationPlatter->setFrame(CGRectMake(0, 0, width, kPlatterHeight));
    double y = 0;
    const auto& entries = interfaceActions_->objects();
    for (std::size_t i = 0; i < rows_.size() && i < entries.size(); ++i) {
        auto action = actionOf(entries[i]);
        double height = rowHeight(action.get());
        rows_[i]->setFrame(CGRectMake(0, y, width, height));
        if (action && action->customContentView())
            fillRow(*action->customContentView(), {width, height});
        y += height;
    }
    actionsPlatter->setHidden(rows_.empty());
    actionsPlatter->setFrame(CGRectMake(0, kPlatterHeight + kCardGap, width, y));
}

void NCNotificationLongLookView::actionRowTapped(const UIView& row) {
    const auto& entries = shownActions_ ? shownActions_->objects() : std::vector<Id>{};
    for (std::size_t i = 0; i < rows_.size() && i < entries.size(); ++i)
        if (rows_[i].get() == &row) {
            if (auto action = actionOf(entries[i])) action->choose();
            return;
        }
}

// ---- The root view.

void _NCNotificationViewControllerView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    contentView_ = makeView<NCNotificationLongLookView>();
    contentView_->setAccessibilityIdentifier("contentView");
    addSubview(contentView_);
}

void _NCNotificationViewControllerView::layoutSubviews() {
    ++layoutPasses_;
    objc::msgSend<void>(controller_.lock(), "viewWillLayoutSubviews");
    const CGSize size = bounds().size;
    const double width = std::min(size.width - 2 * kCardMargin, kCardWidestWidth);
    contentView_->setFrame(
        CGRectMake((size.width - width) / 2, kCardTop, width, contentView_->preferredHeight()));
}
