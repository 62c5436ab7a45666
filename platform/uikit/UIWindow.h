#pragma once

// A window: the root of a view tree, placed on the screen by its level (higher in front; among
// equal levels the one shown last is in front). A window starts hidden. The screen holds its
// windows weakly: a window whose last reference goes leaves the screen.

#include "platform/uikit/UIView.h"

using UIWindowLevel = CGFloat;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

class UIWindow final : public UIView {
public:
    static constexpr const char* className = "UIWindow";

    UIWindow();
    void initWithFrame(CGRect frame) override;

    UIWindowLevel windowLevel() const { return windowLevel_; }
    void setWindowLevel(UIWindowLevel level) { windowLevel_ = level; }
    // Shows the window in front of those of its level and makes it the key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;

    // The key window of this process, none when it has none.
    static std::shared_ptr<UIWindow> keyWindow();

    // Increases each time the window is shown: orders windows of equal level.
    unsigned long showOrder() const { return showOrder_; }

private:
    UIWindowLevel windowLevel_ = UIWindowLevelNormal;
    unsigned long showOrder_ = 0;
};
