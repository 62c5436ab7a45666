/*
 * Holds how many taps and fingers a tap gesture asks for, one of each unless set. The setters
 * store the number as given, with no range check, so zero or less is kept too.
 */
#pragma once

// Recognises taps; a tap ends in state 3 (recognised).

#include "platform/uikit/UIGestureRecognizer.h"

class UITapGestureRecognizer final : public UIGestureRecognizer {
public:
    static constexpr const char* className = "UITapGestureRecognizer";

    long numberOfTapsRequired() const { return numberOfTapsRequired_; }
    void setNumberOfTapsRequired(long taps) { numberOfTapsRequired_ = taps; }
    long numberOfTouchesRequired() const { return numberOfTouchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { numberOfTouchesRequired_ = touches; }

private:
    long numberOfTapsRequired_ = 1;
    long numberOfTouchesRequired_ = 1;
};
