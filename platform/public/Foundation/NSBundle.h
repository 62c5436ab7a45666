#pragma once

#include "Foundation/NSString.h"

namespace objc {

class NSBundle : public NSObject {
public:
    static constexpr const char* className = "NSBundle";
    using NSObject::NSObject;

    static NSBundle mainBundle() { return sendToClass<"mainBundle", Id>(className); }
    // None when there is no bundle at the path.
    static NSBundle bundleWithPath(const NSString& path) {
        return sendToClass<"bundleWithPath:", Id>(className, path);
    }
    NSString bundleIdentifier() const { return send<"bundleIdentifier", Id>(*this); }
    NSString bundlePath() const { return send<"bundlePath", Id>(*this); }
};

} // namespace objc
