/*
 * Holds a colour as four numbers, made by static factories and read back through components() or
 * getRed. No public member changes them, so one object can be shared by several owners, and a
 * variant such as another alpha comes back as a separate colour.
 */
#pragma once

// An immutable colour with red, green, blue and alpha components from 0 to 1.

#include "platform/runtime/objc.h"
#include "platform/uikit/CGGeometry.h"

#include <memory>

// Alpha starts at 0 like the rest, so {1, 0, 0} without a fourth value is a fully transparent red.
struct RGBA {
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const RGBA&) const = default;
};

class UIColor final : public objc::Object {
public:
    static constexpr const char* className = "UIColor";

    static std::shared_ptr<UIColor> colorWithRed(CGFloat red, CGFloat green, CGFloat blue,
                                                 CGFloat alpha);
    static std::shared_ptr<UIColor> colorWithWhite(CGFloat white, CGFloat alpha);
    // Stores the values as given, so keeping them within 0 to 1 is up to the caller.
    static std::shared_ptr<UIColor> colorWithRGBA(RGBA components);
    static std::shared_ptr<UIColor> clearColor();      // 0, 0, 0, 0
    static std::shared_ptr<UIColor> blackColor();      // white 0
    static std::shared_ptr<UIColor> whiteColor();      // white 1
    static std::shared_ptr<UIColor> grayColor();       // white 0.5
    static std::shared_ptr<UIColor> lightGrayColor();  // white 2/3
    static std::shared_ptr<UIColor> darkGrayColor();   // white 1/3
    static std::shared_ptr<UIColor> redColor();        // 1, 0, 0
    static std::shared_ptr<UIColor> greenColor();      // 0, 1, 0
    static std::shared_ptr<UIColor> blueColor();       // 0, 0, 1
    static std::shared_ptr<UIColor> yellowColor();     // 1, 1, 0
    static std::shared_ptr<UIColor> systemBlueColor(); // the default tint: 0, 122/255, 1

    std::shared_ptr<UIColor> colorWithAlphaComponent(CGFloat alpha) const;
    // Fills the components it is given; always succeeds here.
    bool getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;

    const RGBA& components() const { return components_; }
    // Compares exact component values. Comparing two shared pointers compares addresses instead,
    // so dereference them first.
    bool operator==(const UIColor& other) const { return components_ == other.components_; }

private:
    RGBA components_;
};
