#pragma once

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"

namespace objc {

// A view's layer: what of its drawing a view does not set itself.
class CALayer : public NSObject {
public:
    static constexpr const char* className = "CALayer";
    using NSObject::NSObject;

    CGFloat cornerRadius() const { return send<"cornerRadius", CGFloat>(*this); }
    void setCornerRadius(CGFloat radius) const { send<"setCornerRadius:">(*this, radius); }
    BOOL masksToBounds() const { return send<"masksToBounds", BOOL>(*this); }
    void setMasksToBounds(BOOL masks) const { send<"setMasksToBounds:">(*this, masks); }
};

} // namespace objc
