#pragma once

#include "Foundation/NSObject.h"
#include "UIKit/UIKitTypes.h"

namespace objc {

class UIFont : public NSObject {
public:
    static constexpr const char* className = "UIFont";
    using NSObject::NSObject;

    static UIFont systemFontOfSize(CGFloat size) {
        return sendToClass<"systemFontOfSize:", Id>(className, size);
    }
    static UIFont boldSystemFontOfSize(CGFloat size) {
        return sendToClass<"boldSystemFontOfSize:", Id>(className, size);
    }
    CGFloat pointSize() const { return send<"pointSize", CGFloat>(*this); }
};

} // namespace objc
