#pragma once

#include "Foundation/NSObject.h"
#include "UIKit/UIKitTypes.h"

namespace objc {

class UIColor : public NSObject {
public:
    static constexpr const char* className = "UIColor";
    using NSObject::NSObject;

    static UIColor colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
        return sendToClass<"colorWithRed:green:blue:alpha:", Id>(className, red, green, blue,
                                                                 alpha);
    }
    static UIColor colorWithWhite(CGFloat white, CGFloat alpha) {
        return sendToClass<"colorWithWhite:alpha:", Id>(className, white, alpha);
    }
    static UIColor clearColor() { return sendToClass<"clearColor", Id>(className); }
    static UIColor whiteColor() { return sendToClass<"whiteColor", Id>(className); }
    static UIColor blackColor() { return sendToClass<"blackColor", Id>(className); }
    static UIColor grayColor() { return sendToClass<"grayColor", Id>(className); }
    static UIColor redColor() { return sendToClass<"redColor", Id>(className); }
    static UIColor greenColor() { return sendToClass<"greenColor", Id>(className); }
    static UIColor yellowColor() { return sendToClass<"yellowColor", Id>(className); }
};

} // namespace objc
