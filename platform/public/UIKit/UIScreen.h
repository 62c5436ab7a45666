#pragma once

#include "Foundation/NSObject.h"
#include "UIKit/UIKitTypes.h"

namespace objc {

class UIScreen : public NSObject {
public:
    static constexpr const char* className = "UIScreen";
    using NSObject::NSObject;

    static UIScreen mainScreen() { return sendToClass<"mainScreen", Id>(className); }
    CGRect bounds() const { return send<"bounds", CGRect>(*this); }
    CGFloat scale() const { return send<"scale", CGFloat>(*this); }
    CGFloat brightness() const { return send<"brightness", CGFloat>(*this); }
    void setBrightness(CGFloat brightness) const { send<"setBrightness:">(*this, brightness); }
};

} // namespace objc
