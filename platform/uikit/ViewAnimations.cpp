/*
 * Works out what an animated view property shows at a given moment, and when an animation call's
 * completion runs. animate pushes an open block on a process-wide stack and runs the caller's
 * closure; willChange then files each change reported meanwhile under the innermost block, with
 * its start, end and timing. Nothing ticks: present computes the value on demand from the main
 * queue's clock, through easedProgress and interpolate. The group shared by a block's animations
 * counts those still current, and that count decides whether the completion waits for the timer or
 * is queued at once.
 */
#include "platform/uikit/ViewAnimations.h"

#include "platform/foundation/dispatch.h"
#include "platform/uikit/UIViewAnimationOptions.h"
#include "platform/uikit/registration.h"

#include <cmath>
#include <vector>

namespace {

struct OpenBlock {
    std::int64_t delay = 0;
    std::int64_t duration = 0;
    unsigned long options = 0;
    std::shared_ptr<AnimationGroup> group;
};

// Blocks nest, so the innermost is at the back. withoutAnimation is a depth, not a flag, so
// leaving an inner call doesn't switch animation back on for the outer one.
struct BlockState {
    std::vector<OpenBlock> open;
    int withoutAnimation = 0;
};

BlockState& blocks() {
    static BlockState state;
    return state;
}

std::int64_t nanoseconds(double seconds) {
    // Written as a negated comparison so that NaN gives 0 too, as zero and negative times do.
    if (!(seconds > 0)) return 0;
    double value = seconds * static_cast<double>(NSEC_PER_SEC);
    // The cap keeps llround within the range of a 64-bit integer; 0.25 s becomes 250000000.
    return value >= 9.0e18 ? std::int64_t{9000000000000000000} : std::llround(value);
}

std::int64_t now() {
    return platform::MainQueue::shared().now();
}

void complete(const std::shared_ptr<AnimationGroup>& group, bool finished) {
    // An interrupted group can be completed twice, by completeSoon and later by the timer animate
    // queued; the first one wins.
    if (group->completed) return;
    group->completed = true;
    // Moved out before the call, so the group no longer owns the closure, or what it captured,
    // while it runs.
    auto completion = std::move(group->completion);
    group->completion = nullptr;
    if (completion) completion(finished);
}

void completeSoon(std::shared_ptr<AnimationGroup> group, bool finished) {
    dispatch_async(dispatch_get_main_queue(), [group, finished] { complete(group, finished); });
}

// The x of a cubic Bézier easing curve from (0,0) to (1,1) through (x1,y1), (x2,y2) at t.
double bezier(double p1, double p2, double t) {
    // With end points 0 and 1 the u³ term vanishes and the last is plain t³. The same formula
    // gives y when passed the y control values.
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double solveBezier(double x1, double y1, double x2, double y2, double x) {
    double low = 0, high = 1, t = x;
    for (int i = 0; i < 60; ++i) {
        t = (low + high) / 2;
        if (bezier(x1, x2, t) < x)
            low = t;
        else
            high = t;
    }
    return bezier(y1, y2, t);
}

double lerp(double a, double b, double p) {
    return a + (b - a) * p;
}

struct Decomposed {
    double scaleX, scaleY, angle, tx, ty;
};

CGAffineTransform compose(const Decomposed& d) {
    double cosine = std::cos(d.angle), sine = std::sin(d.angle);
    return {d.scaleX * cosine, d.scaleX * sine, -d.scaleY * sine, d.scaleY * cosine, d.tx, d.ty};
}

// Scale, turn and move; none for a transform that also shears or is singular.
bool decompose(const CGAffineTransform& t, Decomposed& out) {
    double scaleX = std::hypot(t.a, t.b);
    // Without an x axis there is no angle to read, and the next line would divide by zero.
    if (scaleX == 0) return false;
    // The y scale is the determinant over the x scale, so it carries the sign of a mirror: a = -1,
    // d = 1 gives scales 1 and -1 with a half turn.
    out = {scaleX, (t.a * t.d - t.b * t.c) / scaleX, std::atan2(t.b, t.a), t.tx, t.ty};
    CGAffineTransform back = compose(out);
    // a and b are reproduced by construction; c and d differ when the axes aren't perpendicular,
    // which is how shear is found.
    return std::fabs(back.c - t.c) < 1e-9 && std::fabs(back.d - t.d) < 1e-9;
}

CGAffineTransform interpolateTransform(const CGAffineTransform& from, const CGAffineTransform& to,
                                       double p) {
    Decomposed a{}, b{};
    if (decompose(from, a) && decompose(to, b)) {
        // The shorter way round: from a quarter turn left to a half turn is a quarter turn.
        if (b.angle - a.angle > M_PI) b.angle -= 2 * M_PI;
        // Both angles come from atan2, so one correction is enough: from 170° to -170° the
        // difference is -340°, b becomes 190° and the turn is 20°.
        if (b.angle - a.angle < -M_PI) b.angle += 2 * M_PI;
        return compose({lerp(a.scaleX, b.scaleX, p), lerp(a.scaleY, b.scaleY, p),
                        lerp(a.angle, b.angle, p), lerp(a.tx, b.tx, p), lerp(a.ty, b.ty, p)});
    }
    // Without a decomposition for both ends, the matrix entries are blended one by one.
    return {lerp(from.a, to.a, p), lerp(from.b, to.b, p),   lerp(from.c, to.c, p),
            lerp(from.d, to.d, p), lerp(from.tx, to.tx, p), lerp(from.ty, to.ty, p)};
}

} // namespace

double easedProgress(unsigned long curve, double fraction) {
    if (fraction <= 0) return 0;
    if (fraction >= 1) return 1;
    // Masks out the two curve bits, so callers can pass the whole options value.
    switch (curve & (3ul << 16)) {
    case UIViewAnimationOptionCurveEaseIn:
        return solveBezier(0.42, 0, 1, 1, fraction);
    case UIViewAnimationOptionCurveEaseOut:
        return solveBezier(0, 0, 0.58, 1, fraction);
    case UIViewAnimationOptionCurveLinear:
        return fraction;
    default:
        return solveBezier(0.42, 0, 0.58, 1, fraction);
    }
}

AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double p) {
    // Values of different types can't be blended. Past this check each std::get on `to` matches
    // the type found in `from`.
    if (from.index() != to.index()) return to;
    if (auto* a = std::get_if<CGFloat>(&from)) return lerp(*a, std::get<CGFloat>(to), p);
    if (auto* a = std::get_if<CGPoint>(&from)) {
        const auto& b = std::get<CGPoint>(to);
        return CGPoint{lerp(a->x, b.x, p), lerp(a->y, b.y, p)};
    }
    if (auto* a = std::get_if<CGRect>(&from)) {
        const auto& b = std::get<CGRect>(to);
        return CGRectMake(lerp(a->origin.x, b.origin.x, p), lerp(a->origin.y, b.origin.y, p),
                          lerp(a->size.width, b.size.width, p),
                          lerp(a->size.height, b.size.height, p));
    }
    if (auto* a = std::get_if<RGBA>(&from)) {
        const auto& b = std::get<RGBA>(to);
        return RGBA{lerp(a->red, b.red, p), lerp(a->green, b.green, p), lerp(a->blue, b.blue, p),
                    lerp(a->alpha, b.alpha, p)};
    }
    return interpolateTransform(std::get<CGAffineTransform>(from), std::get<CGAffineTransform>(to),
                                p);
}

void ViewAnimations::willChange(AnimatedProperty property, AnimatedValue from, AnimatedValue to) {
    BlockState& state = blocks();
    auto found = running_.find(property);
    // The innermost block decides: a zero duration there turns animation off even inside an outer
    // block that has one.
    bool animating =
        !state.open.empty() && state.withoutAnimation == 0 && state.open.back().duration > 0;
    if (!animating) {
        // A change outside a block retargets the animation in flight, which keeps its timing.
        if (found != running_.end()) found->second.to = to;
        return;
    }
    const OpenBlock& block = state.open.back();
    // A second change in the same block (setFrame: then setCenter:) makes one animation from where
    // the view was before the block, not from the value the first change has just stored.
    if (found != running_.end() && found->second.group.lock() == block.group) {
        found->second.to = std::move(to);
        return;
    }
    // Has to read the old entry before it is replaced below. Without this option the new animation
    // starts from the old model value.
    if (block.options & UIViewAnimationOptionBeginFromCurrentState) from = present(property, from);
    if (found != running_.end()) {
        if (auto group = found->second.group.lock(); group && !group->completed) {
            group->interrupted = true;
            // When the last animation of the older group is displaced, its completion is queued
            // now instead of waiting for the timer.
            if (--group->running == 0) completeSoon(group, false);
        }
        running_.erase(found);
    }
    block.group->running += 1;
    running_[property] = {std::move(from),
                          std::move(to),
                          {now() + block.delay, block.duration, block.options},
                          block.group};
}

AnimatedValue ViewAnimations::present(AnimatedProperty property, AnimatedValue model) const {
    auto found = running_.find(property);
    if (found == running_.end()) return model;
    const Animation& animation = found->second;
    std::int64_t elapsed = now() - animation.timing.start;
    // Entries stay in the map after they end, so the clock, not their presence, tells whether they
    // still count.
    if (elapsed >= animation.timing.duration) return model;
    // During the delay elapsed is negative, which easedProgress turns into 0, so the starting
    // value shows.
    double fraction = static_cast<double>(elapsed) / static_cast<double>(animation.timing.duration);
    return interpolate(animation.from, animation.to,
                       easedProgress(animation.timing.curve, fraction));
}

// An animation still waiting out its delay counts as running.
bool ViewAnimations::anyRunning() const {
    for (const auto& [property, animation] : running_)
        if (now() - animation.timing.start < animation.timing.duration) return true;
    return false;
}

void ViewAnimations::animate(double duration, double delay, unsigned long options,
                             const std::function<void()>& animations,
                             std::function<void(bool)> completion) {
    auto group = std::make_shared<AnimationGroup>();
    group->completion = std::move(completion);
    BlockState& state = blocks();
    state.open.push_back({nanoseconds(delay), nanoseconds(duration), options, group});
    try {
        if (animations) animations();
    } catch (...) {
        // Left on the stack, the block would go on animating changes made after the exception.
        state.open.pop_back();
        throw;
    }
    // Copied because the pop destroys the element, and its times are needed below.
    OpenBlock block = state.open.back();
    state.open.pop_back();
    // Nothing was animated, or nested blocks took over all of it. The completion is still queued,
    // so it doesn't run inside this call.
    if (group->running == 0) {
        completeSoon(group, !group->interrupted);
        return;
    }
    // The queue holds the group until it is due; views hold it weakly, so a view's completion
    // closure that keeps the view alive makes no cycle.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, block.delay + block.duration),
                   dispatch_get_main_queue(), [group] { complete(group, !group->interrupted); });
}

void ViewAnimations::withoutAnimation(const std::function<void()>& actions) {
    BlockState& state = blocks();
    state.withoutAnimation += 1;
    try {
        if (actions) actions();
    } catch (...) {
        state.withoutAnimation -= 1;
        throw;
    }
    state.withoutAnimation -= 1;
}

// Call it only outside animate and withoutAnimation, since both undo their own entry when their
// closure returns. Animations already recorded on views are untouched.
void ViewAnimations::reset() {
    blocks() = BlockState{};
}

namespace uikit {
void resetAnimations() {
    ViewAnimations::reset();
}
} // namespace uikit
