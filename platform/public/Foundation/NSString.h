#pragma once

// NSString: made from UTF-8 text, read back as UTF-8.

#include "Foundation/NSObject.h"

#include <string>

namespace objc {

class NSString : public NSObject {
public:
    static constexpr const char* className = "NSString";
    using NSObject::NSObject;

    static NSString stringWithUTF8String(const char* text) {
        return sendToClass<"stringWithUTF8String:", Id>(className, text);
    }
    static NSString stringWithUTF8String(const std::string& text) {
        return stringWithUTF8String(text.c_str());
    }
    // Valid while the string lives; none for none.
    const char* UTF8String() const { return send<"UTF8String", const char*>(*this); }
    // The number the text begins with; 0 for none.
    float floatValue() const { return send<"floatValue", float>(*this); }
    NSUInteger length() const { return send<"length", NSUInteger>(*this); }
    BOOL isEqualToString(const NSString& other) const {
        return send<"isEqualToString:", BOOL>(*this, other);
    }
    // The first literal, case-sensitive occurrence, in UTF-16 units; location NSNotFound when
    // there is none or `other` is empty.
    NSRange rangeOfString(const NSString& other) const {
        return send<"rangeOfString:", NSRange>(*this, other);
    }
};

} // namespace objc
