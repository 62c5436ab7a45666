#pragma once

#include "Foundation/NSString.h"

namespace objc {

class NSData : public NSObject {
public:
    static constexpr const char* className = "NSData";
    using NSObject::NSObject;

    // Valid while the data lives.
    const void* bytes() const { return send<"bytes", const void*>(*this); }
    NSUInteger length() const { return send<"length", NSUInteger>(*this); }
};

inline constexpr NSUInteger NSUTF8StringEncoding = 4;

// `[[NSString alloc] initWithData:data encoding:encoding]`: none when the bytes are not text in
// that encoding.
inline NSString NSStringWithData(const NSData& data, NSUInteger encoding) {
    return send<"initWithData:encoding:", Id>(alloc<NSString>(), data, encoding);
}

} // namespace objc
