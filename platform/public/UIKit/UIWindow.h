#pragma once

#include "UIKit/UIView.h"

namespace objc {

class UIWindow : public UIView {
public:
    static constexpr const char* className = "UIWindow";
    using UIView::UIView;

    UIWindowLevel windowLevel() const { return send<"windowLevel", UIWindowLevel>(*this); }
    void setWindowLevel(UIWindowLevel level) const { send<"setWindowLevel:">(*this, level); }
    void makeKeyAndVisible() const { send<"makeKeyAndVisible">(*this); }
};

} // namespace objc
