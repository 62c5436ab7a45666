#pragma once

// A window: the root of a view tree, placed on the screen by its level (higher in front; among
// equal levels the one shown last is in front). A window starts hidden. The screen holds its
// windows weakly: a window whose last reference goes leaves the screen.

#include "UIKit/UIKitTypes.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <vector>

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

    // Every window of this process that is alive, hidden ones included, back to front (level,
    // then the order they were shown).
    static std::vector<std::shared_ptr<UIWindow>> allWindows();
    // The same without the hidden ones.
    static std::vector<std::shared_ptr<UIWindow>> visibleWindows();
    // Lays out every window now (the main queue also does so after a change).
    static void layoutAllWindows();

    // Increases each time the window is shown: orders windows of equal level.
    unsigned long showOrder() const { return showOrder_; }

private:
    UIWindowLevel windowLevel_ = UIWindowLevelNormal;
    unsigned long showOrder_ = 0;
};
