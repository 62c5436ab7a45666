#pragma once

// A font: the system face, regular or bold, at a point size.

#include "platform/runtime/objc.h"
#include "platform/uikit/CGGeometry.h"

#include <memory>
#include <string>

class UIFont final : public objc::Object {
public:
    static constexpr const char* className = "UIFont";

    static std::shared_ptr<UIFont> systemFontOfSize(CGFloat pointSize);
    static std::shared_ptr<UIFont> boldSystemFontOfSize(CGFloat pointSize);
    // A named face; names containing "Bold" are bold. None for an empty name.
    static std::shared_ptr<UIFont> fontWithName(std::string name, CGFloat pointSize);

    CGFloat pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    // "System" or "System-Bold" for the system faces.
    const std::string& fontName() const { return fontName_; }
    std::shared_ptr<UIFont> fontWithSize(CGFloat pointSize) const;

    // Used by the factories.
    void setFace(std::string name, CGFloat pointSize, bool bold);

private:
    CGFloat pointSize_ = 17;
    bool bold_ = false;
    std::string fontName_ = "System";
};
