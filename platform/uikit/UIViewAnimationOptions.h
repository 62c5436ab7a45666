#pragma once

// The options of an animation block that the platform honours: whether it starts from what the
// screen shows, and its timing curve.

enum UIViewAnimationOptions : unsigned long {
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
};
