#pragma once

// One entry of an action list such as the long look's (systems from 10.0): either a title the user
// chooses, or a custom content view shown as a row of its own. Choosing an enabled entry runs its
// handler; a disabled one cannot be chosen, though the controls of its custom view still take
// touches. Focus and preference only change how a title row looks (a preferred title is bold).
//
// In the runtime:
//   + (id)actionWithTitle:(NSString*)title type:(long)type handler:(void (^)(void))handler
//   + (id)actionWithCustomContentView:(UIView*)view
//   - (UIView*)customContentView     none for a title entry
//   - (NSString*)title, (long)type, (BOOL)isEnabled
//   - (void)setHandler:, _setIsFocused:, _setIsPreferred:, setEnabled:
// The handler arrives as a block (`objc::Block<void()>`); in C++ the entry keeps it as a
// `std::function<void()>`.

#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <string>

using UIInterfaceActionHandler = std::function<void()>;

class UIInterfaceAction final : public objc::Object {
public:
    static constexpr const char* className = "UIInterfaceAction";

    static std::shared_ptr<UIInterfaceAction> actionWithTitle(std::string title, long type,
                                                              UIInterfaceActionHandler handler);
    static std::shared_ptr<UIInterfaceAction>
    actionWithCustomContentView(std::shared_ptr<UIView> view);

    const std::string& title() const { return title_; }
    long type() const { return type_; }
    const std::shared_ptr<UIView>& customContentView() const { return customContentView_; }
    void setHandler(UIInterfaceActionHandler handler) { handler_ = std::move(handler); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isFocused() const { return focused_; }
    void _setIsFocused(bool focused) { focused_ = focused; }
    bool isPreferred() const { return preferred_; }
    void _setIsPreferred(bool preferred) { preferred_ = preferred; }

    // The user chooses the entry: runs its handler when it is enabled. Answers whether it could
    // be chosen.
    bool choose();

private:
    std::string title_;
    long type_ = 0;
    UIInterfaceActionHandler handler_;
    std::shared_ptr<UIView> customContentView_;
    bool enabled_ = true;
    bool focused_ = false;
    bool preferred_ = false;
};

void registerInterfaceActionClass();
