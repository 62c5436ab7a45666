#pragma once

#include "Foundation/NSString.h"

namespace objc {

// The attribute names: NSString keys of an attributes dictionary.
inline NSString NSFontAttributeName() {
    return NSString::stringWithUTF8String("NSFont");
}
inline NSString NSForegroundColorAttributeName() {
    return NSString::stringWithUTF8String("NSColor");
}

class NSAttributedString : public NSObject {
public:
    static constexpr const char* className = "NSAttributedString";
    using NSObject::NSObject;

    Id initWithString(const NSString& text) const {
        return send<"initWithString:", Id>(*this, text);
    }
    NSString string() const { return send<"string", Id>(*this); }
    NSUInteger length() const { return send<"length", NSUInteger>(*this); }
};

class NSMutableAttributedString : public NSAttributedString {
public:
    static constexpr const char* className = "NSMutableAttributedString";
    using NSAttributedString::NSAttributedString;

    // `attributes` is an NSDictionary from attribute names to values.
    void setAttributes(const Id& attributes, NSRange range) const {
        send<"setAttributes:range:">(*this, attributes, range);
    }
    void addAttribute(const NSString& name, const Id& value, NSRange range) const {
        send<"addAttribute:value:range:">(*this, name, value, range);
    }
};

} // namespace objc
