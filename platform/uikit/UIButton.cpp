/*
 * Stores a button's titles, title colours and images in maps keyed by control state, and resolves
 * reads through one shared lookup that falls back to the normal state. Setting a title also
 * refreshes the title label's text from the state the button is in at that moment. Title colours
 * have a further fallback chosen by button type. The runtime methods at the end convert boxed
 * values and raw state numbers, then call the same C++ methods.
 */
#include "platform/uikit/UIButton.h"

#include "platform/uikit/registration.h"

namespace {
// The key is the whole combination of state bits. A button both highlighted (1) and selected (4)
// looks up 5; with entries for 0 and 1 only, the answer is the one for 0, not the one for 1. When
// neither the state nor normal has an entry, the result is an empty optional or a null pointer.
template <class Map> auto lookUpState(const Map& values, UIControlState state) {
    auto found = values.find(state);
    if (found == values.end()) found = values.find(UIControlStateNormal);
    return found == values.end() ? typename Map::mapped_type{} : found->second;
}
} // namespace

// The font and alignment here are starting values; callers change them through titleLabel.
UIButton::UIButton() : titleLabel_(uikit::instanceOf<UILabel>()) {
    titleLabel_->setFont(UIFont::systemFontOfSize(15));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    auto button = uikit::instanceOf<UIButton>();
    button->initWithFrame(CGRectZero);
    // The type decides the default title colour in titleColorForState, so it matters even for a
    // button that is given no colours.
    button->buttonType_ = type;
    return button;
}

// The entry is stored first so that currentTitle can see it. With the button in state 1 and no
// title for 1, setting "OK" for state 0 makes the label read "OK" through the fallback; setting a
// title for state 4 then leaves the label's text unchanged.
void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    titles_[state] = std::move(title);
    // The title label shows the title of the state the button is in, as the platform's does.
    titleLabel_->setText(currentTitle().value_or(""));
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const {
    return lookUpState(titles_, state);
}

void UIButton::setTitleColor(std::shared_ptr<UIColor> color, UIControlState state) {
    titleColors_[state] = std::move(color);
}

std::shared_ptr<UIColor> UIButton::titleColorForState(UIControlState state) const {
    // A null result from the lookup leads to the default by type: the view's tint for a system
    // button, white for other types.
    if (auto color = lookUpState(titleColors_, state)) return color;
    return buttonType_ == UIButtonTypeSystem ? tintColor() : UIColor::whiteColor();
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
    images_[state] = std::move(image);
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const {
    return lookUpState(images_, state);
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineButtonMethods(objc::Class button) {
    defineClass(
        button, "buttonWithType:",
        +[](Id, SEL, long type) -> Id {
            return UIButton::buttonWithType(static_cast<UIButtonType>(type));
        },
        "@@:q");
    define(
        button, "setTitle:forState:",
        +[](Id self, SEL, Id title, unsigned long state) {
            // The argument may be any object or nil. Whatever does not unbox to text is passed on
            // as no title.
            foundation::Value text = foundation::unbox(title);
            receiver<UIButton>(self)->setTitle(
                text.isText() ? std::optional<std::string>(*text.text()) : std::nullopt,
                static_cast<UIControlState>(state));
        },
        "v@:@Q");
    define(
        button, "titleForState:",
        +[](Id self, SEL, unsigned long state) -> Id {
            auto title =
                receiver<UIButton>(self)->titleForState(static_cast<UIControlState>(state));
            // No title is answered as nil, which a caller can tell apart from a title that is an
            // empty string.
            return title ? boxText(*title) : Id();
        },
        "@@:Q");
    define(
        button, "setTitleColor:forState:",
        +[](Id self, SEL, Id color, unsigned long state) {
            receiver<UIButton>(self)->setTitleColor(color.as<UIColor>(),
                                                    static_cast<UIControlState>(state));
        },
        "v@:@Q");
    define(
        button, "setImage:forState:",
        +[](Id self, SEL, Id image, unsigned long state) {
            receiver<UIButton>(self)->setImage(image.as<UIImage>(),
                                               static_cast<UIControlState>(state));
        },
        "v@:@Q");
    define(
        button, "titleLabel",
        +[](Id self, SEL) -> Id { return receiver<UIButton>(self)->titleLabel(); }, "@@:");
    // The type string spells out the struct as four doubles, and has to match the lambda's
    // by-value UIEdgeInsets argument.
    define(
        button, "setContentEdgeInsets:",
        +[](Id self, SEL, UIEdgeInsets insets) {
            receiver<UIButton>(self)->setContentEdgeInsets(insets);
        },
        "v@:{UIEdgeInsets=dddd}");
}

} // namespace uikit
