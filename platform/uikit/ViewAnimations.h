#pragma once

// The animations running on one view, on the device's virtual clock, and the animation blocks
// open in this process. Internal to UIKit: views report each change of an animatable property
// here before they store it, and ask here what the screen shows.

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIColor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <variant>

enum class AnimatedProperty { Center, Bounds, Transform, Alpha, Background };
using AnimatedValue = std::variant<CGPoint, CGRect, CGAffineTransform, CGFloat, RGBA>;

// One animation call: its completion runs once, when the last of its animations ends or is
// interrupted, with whether none was interrupted.
struct AnimationGroup {
    std::function<void(bool)> completion;
    int running = 0;
    bool interrupted = false;
    bool completed = false;
};

struct AnimationTiming {
    std::int64_t start = 0;    // virtual nanoseconds, after the delay
    std::int64_t duration = 0; // nanoseconds, above 0
    unsigned long curve = 0;   // the options' curve bits
};

class ViewAnimations final {
public:
    // Called with the old and the new model value before a view stores the new one.
    void willChange(AnimatedProperty property, AnimatedValue from, AnimatedValue to);
    // The value on screen now for a property whose model value is `model`.
    AnimatedValue present(AnimatedProperty property, AnimatedValue model) const;
    bool anyRunning() const;

    // The animation blocks of this process.
    static void animate(double duration, double delay, unsigned long options,
                        const std::function<void()>& animations,
                        std::function<void(bool)> completion);
    static void withoutAnimation(const std::function<void()>& actions);
    static void reset();

private:
    struct Animation {
        AnimatedValue from;
        AnimatedValue to;
        AnimationTiming timing;
        std::weak_ptr<AnimationGroup> group;
    };
    std::map<AnimatedProperty, Animation> running_;
};

// The eased progress (0…1) of an animation `fraction` of the way through, for the options' curve.
double easedProgress(unsigned long curve, double fraction);
// The value `progress` of the way from `from` to `to`; transforms turn, scale and move apart.
AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double progress);
