#pragma once

// The platform's private blur view: it blurs what lies behind it and lays its settings' tint over
// it. With `autosizesToFitSuperview` it fills its parent and follows the parent's size.

#include "platform/uikit/UIBackdropViewSettings.h"
#include "platform/uikit/UIView.h"

class _UIBackdropView final : public UIView {
public:
    static constexpr const char* className = "_UIBackdropView";

    _UIBackdropView();
    // `initWithFrame:autosizesToFitSuperview:settings:`.
    void initWithFrame(CGRect frame, bool autosizesToFitSuperview,
                       std::shared_ptr<_UIBackdropViewSettings> settings);
    // `initWithSettings:`: a zero frame that fills its parent.
    void initWithSettings(std::shared_ptr<_UIBackdropViewSettings> settings);
    // `initWithPrivateStyle:`.
    void initWithPrivateStyle(long style);
    using UIView::initWithFrame;

    std::shared_ptr<_UIBackdropViewSettings> inputSettings() const { return settings_; }
    long style() const { return settings_ ? settings_->style() : 0; }
    // `transitionToPrivateStyle:`, `transitionToSettings:`: take effect at once.
    void transitionToPrivateStyle(long style);
    void transitionToSettings(std::shared_ptr<_UIBackdropViewSettings> settings);

    bool autosizesToFitSuperview() const { return autosizesToFitSuperview_; }
    void setAutosizesToFitSuperview(bool autosizes);

protected:
    void didMoveToSuperview() override;

private:
    void fitSuperview();

    std::shared_ptr<_UIBackdropViewSettings> settings_;
    bool autosizesToFitSuperview_ = false;
};

// `[[_UIBackdropView alloc] initWithFrame:frame autosizesToFitSuperview:… settings:settings]`.
std::shared_ptr<_UIBackdropView>
makeBackdropView(CGRect frame, bool autosizesToFitSuperview,
                 std::shared_ptr<_UIBackdropViewSettings> settings);
