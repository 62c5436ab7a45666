#pragma once

// A button: a title, title colour and image per control state (a state without its own falls back
// to the normal state's), a title label whose font draws the title, and content insets. A tap
// sends its touch-up-inside actions.

#include "UIKit/UIKitTypes.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"

#include <map>
#include <optional>

class UIButton : public UIControl {
public:
    static constexpr const char* className = "UIButton";

    UIButton();
    // `buttonWithType:`: a button with a zero frame.
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

    UIButtonType buttonType() const { return buttonType_; }

    void setTitle(std::optional<std::string> title, UIControlState state);
    std::optional<std::string> titleForState(UIControlState state) const;
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    void setTitleColor(std::shared_ptr<UIColor> color, UIControlState state);
    // Answers white for a custom button without colours, the tint for a system button.
    std::shared_ptr<UIColor> titleColorForState(UIControlState state) const;
    std::shared_ptr<UIColor> currentTitleColor() const { return titleColorForState(state()); }
    void setImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> imageForState(UIControlState state) const;
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }

    // Not a subview: it carries the title's font, alignment and line settings for drawing, and
    // the current title as its text.
    std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
    UIEdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(UIEdgeInsets insets) { contentEdgeInsets_ = insets; }

    void setButtonType(UIButtonType type) { buttonType_ = type; }

private:
    UIButtonType buttonType_ = UIButtonTypeCustom;
    std::map<unsigned long, std::optional<std::string>> titles_;
    std::map<unsigned long, std::shared_ptr<UIColor>> titleColors_;
    std::map<unsigned long, std::shared_ptr<UIImage>> images_;
    std::shared_ptr<UILabel> titleLabel_;
    UIEdgeInsets contentEdgeInsets_;
};
