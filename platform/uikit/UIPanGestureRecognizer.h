#pragma once

// Recognises a finger dragged across its view: state 1 when it starts, 2 at each movement, 3 when
// the finger lifts. The translation is measured from where the gesture began.

#include "platform/uikit/UIGestureRecognizer.h"

class UIPanGestureRecognizer final : public UIGestureRecognizer {
public:
    static constexpr const char* className = "UIPanGestureRecognizer";

    long minimumNumberOfTouches() const { return minimumNumberOfTouches_; }
    void setMinimumNumberOfTouches(long touches) { minimumNumberOfTouches_ = touches; }
    long maximumNumberOfTouches() const { return maximumNumberOfTouches_; }
    void setMaximumNumberOfTouches(long touches) { maximumNumberOfTouches_ = touches; }

    // In `view`'s coordinates (none: the screen's), from the start or the last `setTranslation`.
    CGPoint translationInView(const UIView* view) const;
    void setTranslation(CGPoint translation, const UIView* view);
    // The device moves fingers in discrete steps: no velocity is measured.
    CGPoint velocityInView(const UIView*) const { return CGPointZero; }

    // Whether a gesture is under way (began or changed, not yet ended).
    bool isInProgress() const;

protected:
    void willDeliver(UIGestureRecognizerState state, CGPoint screenPoint) override;

private:
    long minimumNumberOfTouches_ = 1;
    long maximumNumberOfTouches_ = 1 << 30;
    CGPoint screenOrigin_; // where the translation is measured from
};
