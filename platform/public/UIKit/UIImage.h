#pragma once

#include "Foundation/NSString.h"
#include "UIKit/UIKitTypes.h"

namespace objc {

class UIImage : public NSObject {
public:
    static constexpr const char* className = "UIImage";
    using NSObject::NSObject;

    // None when the file is missing or not an image.
    static UIImage imageWithContentsOfFile(const NSString& path) {
        return sendToClass<"imageWithContentsOfFile:", Id>(className, path);
    }
    UIImage imageWithRenderingMode(UIImageRenderingMode mode) const {
        return send<"imageWithRenderingMode:", Id>(*this, static_cast<long>(mode));
    }
    CGSize size() const { return send<"size", CGSize>(*this); }
};

} // namespace objc
