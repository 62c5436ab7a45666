/*
 * Makes colours from red, green, blue and alpha components and exposes the makers to the runtime.
 * Every maker ends in colorWithRGBA, the one place here that writes an object's components.
 * Colours are not changed after that: deriving one with another alpha builds a new object, so a
 * colour can be shared between views. No named colour is cached, so two calls are to be compared
 * by components and not by pointer.
 */
#include "platform/uikit/UIColor.h"

#include "platform/uikit/registration.h"

// The components are stored as given, with no clamping to the range 0 to 1.
std::shared_ptr<UIColor> UIColor::colorWithRGBA(RGBA components) {
    auto color = uikit::instanceOf<UIColor>();
    color->components_ = components;
    return color;
}

std::shared_ptr<UIColor> UIColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue,
                                               CGFloat alpha) {
    return colorWithRGBA({red, green, blue, alpha});
}

std::shared_ptr<UIColor> UIColor::colorWithWhite(CGFloat white, CGFloat alpha) {
    // Equal red, green and blue give a grey: white 0.5 becomes {0.5, 0.5, 0.5, alpha}.
    return colorWithRGBA({white, white, white, alpha});
}

std::shared_ptr<UIColor> UIColor::clearColor() {
    // Clear is black at alpha 0, so colorWithAlphaComponent(0.5) on it gives a half-transparent
    // black.
    return colorWithRGBA({0, 0, 0, 0});
}
std::shared_ptr<UIColor> UIColor::blackColor() {
    return colorWithWhite(0, 1);
}
std::shared_ptr<UIColor> UIColor::whiteColor() {
    return colorWithWhite(1, 1);
}
std::shared_ptr<UIColor> UIColor::grayColor() {
    return colorWithWhite(0.5, 1);
}
std::shared_ptr<UIColor> UIColor::lightGrayColor() {
    // The decimal points matter: the integer division 2 / 3 would be 0 and give black. The result
    // is about 0.667.
    return colorWithWhite(2.0 / 3.0, 1);
}
std::shared_ptr<UIColor> UIColor::darkGrayColor() {
    return colorWithWhite(1.0 / 3.0, 1);
}
std::shared_ptr<UIColor> UIColor::redColor() {
    return colorWithRGBA({1, 0, 0, 1});
}
std::shared_ptr<UIColor> UIColor::greenColor() {
    return colorWithRGBA({0, 1, 0, 1});
}
std::shared_ptr<UIColor> UIColor::blueColor() {
    return colorWithRGBA({0, 0, 1, 1});
}
std::shared_ptr<UIColor> UIColor::yellowColor() {
    return colorWithRGBA({1, 1, 0, 1});
}
std::shared_ptr<UIColor> UIColor::systemBlueColor() {
    // The green channel is the byte value 122 scaled to the 0 to 1 range, about 0.478.
    return colorWithRGBA({0, 122.0 / 255.0, 1, 1});
}

std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const {
    // Works on a copy, so the receiver keeps its alpha. The new alpha replaces the old one and is
    // not multiplied with it: 0.5 asked of a colour at 0.5 stays 0.5, not 0.25.
    RGBA components = components_;
    components.alpha = alpha;
    return colorWithRGBA(components);
}

bool UIColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const {
    // Each pointer may be null when the caller does not want that component.
    if (red) *red = components_.red;
    if (green) *green = components_.green;
    if (blue) *blue = components_.blue;
    if (alpha) *alpha = components_.alpha;
    // The components are held as RGB from the start, so there is no conversion that could fail.
    return true;
}

namespace uikit {

using objc::Id;
using objc::SEL;

// `+whiteColor` and the other named colours.
template <std::shared_ptr<UIColor> (*Make)()> Id namedColor(Id, SEL) {
    // The maker is a template argument, so each named colour gets a plain function of its own with
    // the receiver and selector parameters that a method implementation needs; nothing has to be
    // captured.
    return Make();
}

// The runtime's face of the class: what plug-ins send by name or replace.
void defineColorMethods(objc::Class color) {
    // In the type strings, the answer comes first, then self (@) and the selector (:), then one d
    // for each CGFloat. They must be kept in step with the lambda's parameters.
    defineClass(
        color, "colorWithRed:green:blue:alpha:",
        +[](Id, SEL, CGFloat r, CGFloat g, CGFloat b, CGFloat a) -> Id {
            return UIColor::colorWithRed(r, g, b, a);
        },
        "@@:dddd");
    defineClass(
        color, "colorWithWhite:alpha:",
        +[](Id, SEL, CGFloat white, CGFloat alpha) -> Id {
            return UIColor::colorWithWhite(white, alpha);
        },
        "@@:dd");
    defineClass(color, "clearColor", &namedColor<&UIColor::clearColor>, "@@:");
    defineClass(color, "blackColor", &namedColor<&UIColor::blackColor>, "@@:");
    defineClass(color, "whiteColor", &namedColor<&UIColor::whiteColor>, "@@:");
    defineClass(color, "grayColor", &namedColor<&UIColor::grayColor>, "@@:");
    defineClass(color, "lightGrayColor", &namedColor<&UIColor::lightGrayColor>, "@@:");
    defineClass(color, "darkGrayColor", &namedColor<&UIColor::darkGrayColor>, "@@:");
    defineClass(color, "redColor", &namedColor<&UIColor::redColor>, "@@:");
    defineClass(color, "greenColor", &namedColor<&UIColor::greenColor>, "@@:");
    defineClass(color, "blueColor", &namedColor<&UIColor::blueColor>, "@@:");
    defineClass(color, "yellowColor", &namedColor<&UIColor::yellowColor>, "@@:");
}

} // namespace uikit
