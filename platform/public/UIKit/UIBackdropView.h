#pragma once

// The system's blur: a backdrop view and the settings of its style.

#include "UIKit/UIView.h"

namespace objc {

class _UIBackdropViewSettings : public NSObject {
public:
    static constexpr const char* className = "_UIBackdropViewSettings";
    using NSObject::NSObject;

    static _UIBackdropViewSettings settingsForPrivateStyle(NSInteger style) {
        return sendToClass<"settingsForPrivateStyle:", Id>(className, style);
    }
};

class _UIBackdropView : public UIView {
public:
    static constexpr const char* className = "_UIBackdropView";
    using UIView::UIView;

    Id initWithFrame(CGRect frame, BOOL autosizesToFitSuperview,
                     const _UIBackdropViewSettings& settings) const {
        return send<"initWithFrame:autosizesToFitSuperview:settings:", Id>(
            *this, frame, autosizesToFitSuperview, settings);
    }
    Id initWithPrivateStyle(NSInteger style) const {
        return send<"initWithPrivateStyle:", Id>(*this, style);
    }
    void transitionToPrivateStyle(NSInteger style) const {
        send<"transitionToPrivateStyle:">(*this, style);
    }
};

} // namespace objc
