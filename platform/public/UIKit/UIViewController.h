#pragma once

#include "UIKit/UIView.h"

namespace objc {

class UIViewController : public NSObject {
public:
    static constexpr const char* className = "UIViewController";
    using NSObject::NSObject;

    // Loaded on first use.
    UIView view() const { return send<"view", Id>(*this); }
    void setView(const UIView& view) const { send<"setView:">(*this, view); }
    BOOL isViewLoaded() const { return send<"isViewLoaded", BOOL>(*this); }
};

} // namespace objc
