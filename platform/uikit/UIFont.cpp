/*
 * Describes a font by face name, point size and a bold flag, without opening a font file. The
 * factories go through makeFont, which fills the object with one setFace call so that the three
 * values are set together.
 */
#include "platform/uikit/UIFont.h"

#include "platform/uikit/registration.h"

namespace {
std::shared_ptr<UIFont> makeFont(std::string name, CGFloat pointSize, bool bold) {
    auto font = uikit::instanceOf<UIFont>();
    font->setFace(std::move(name), pointSize, bold);
    return font;
}
} // namespace

std::shared_ptr<UIFont> UIFont::systemFontOfSize(CGFloat pointSize) {
    return makeFont("System", pointSize, false);
}

std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(CGFloat pointSize) {
    return makeFont("System-Bold", pointSize, true);
}

std::shared_ptr<UIFont> UIFont::fontWithName(std::string name, CGFloat pointSize) {
    if (name.empty()) return nullptr;
    // The search is case-sensitive and finds the word anywhere: "Serif-BoldItalic" is bold,
    // "serif-bold" is not. It has to come before the move below, which empties or otherwise
    // changes the name.
    bool bold = name.find("Bold") != std::string::npos;
    return makeFont(std::move(name), pointSize, bold);
}

std::shared_ptr<UIFont> UIFont::fontWithSize(CGFloat pointSize) const {
    // Passes the stored flag on instead of reading it from the name again, so a resized font keeps
    // the weight that setFace was given.
    return makeFont(fontName_, pointSize, bold_);
}

void UIFont::setFace(std::string name, CGFloat pointSize, bool bold) {
    fontName_ = std::move(name);
    pointSize_ = pointSize;
    bold_ = bold;
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineFontMethods(objc::Class font) {
    defineClass(
        font, "systemFontOfSize:",
        +[](Id, SEL, CGFloat size) -> Id { return UIFont::systemFontOfSize(size); }, "@@:d");
    defineClass(
        font, "boldSystemFontOfSize:",
        +[](Id, SEL, CGFloat size) -> Id { return UIFont::boldSystemFontOfSize(size); }, "@@:d");
    define(
        font, "pointSize", +[](Id self, SEL) { return receiver<UIFont>(self)->pointSize(); },
        "d@:");
}

} // namespace uikit
