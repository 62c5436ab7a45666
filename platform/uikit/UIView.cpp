#include "platform/uikit/UIView.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/dispatch.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/ViewAnimations.h"
#include "platform/uikit/registration.h"

#include <algorithm>
#include <array>

namespace {

// One flag for the whole process: true while a layout block waits on the main queue.
bool& layoutScheduled() {
    static bool scheduled = false;
    return scheduled;
}

uikit::LayoutPass& layoutPass() {
    static uikit::LayoutPass pass = nullptr;
    return pass;
}

// No colour counts as a value-initialised RGBA, so a change to or from none still has two ends to
// animate between.
RGBA componentsOf(const std::shared_ptr<UIColor>& color) {
    return color ? color->components() : RGBA{};
}

// One axis of the autoresizing rule: the flexible parts among the leading margin, the size and
// the trailing margin share the parent's change in proportion to their current lengths (equally
// when those add up to nothing).
void resizeAxis(double& origin, double& length, double oldParent, double delta, bool flexLeading,
                bool flexSize, bool flexTrailing) {
    // Example: origin 20 and length 60 in a parent of 100 leave a trailing margin of 20. With both
    // margins flexible and the parent growing by 50, the sum is 40 and each margin gains 50 * 20 /
    // 40 = 25, so the origin becomes 45 and the length stays 60.
    std::array<double, 3> parts = {origin, length, oldParent - origin - length};
    std::array<bool, 3> flexible = {flexLeading, flexSize, flexTrailing};
    double sum = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) {
            sum += parts[i];
            ++count;
        }
    if (count == 0 || delta == 0) return;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) parts[i] += sum != 0 ? delta * parts[i] / sum : delta / count;
    // The trailing margin is not handed back: it follows from the parent's new length.
    origin = parts[0];
    length = parts[1];
}

} // namespace

UIView::UIView() : animations_(std::make_unique<ViewAnimations>()) {}

// Defined here, where ViewAnimations.h is included, because unique_ptr needs the complete type to
// destroy it.
UIView::~UIView() = default;

void UIView::initWithFrame(CGRect frame) {
    setFrame(frame);
}

// The box around the transformed bounds, placed at the centre. A 100 × 40 view centred at {50, 50}
// and turned by 90° gives {30, 0, 40, 100}. The bounds origin plays no part, so scrolling leaves
// the frame alone.
CGRect UIView::frame() const {
    CGRect local = CGRectMake(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width,
                              bounds_.size.height);
    CGRect box = CGRectApplyAffineTransform(local, transform_);
    box.origin.x += center_.x;
    box.origin.y += center_.y;
    return box;
}

void UIView::setFrame(CGRect frame) {
    setCenter({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    // The bounds origin is kept, so a scrolled view stays scrolled when it is moved or resized.
    setBounds({bounds_.origin, frame.size});
}

void UIView::setBounds(CGRect bounds) {
    CGSize oldSize = bounds_.size;
    // Must run before the assignment, while bounds_ still holds the value the animation starts
    // from.
    animations_->willChange(AnimatedProperty::Bounds, bounds_, bounds);
    bounds_ = bounds;
    // A change of origin alone, as in scrolling, neither resizes subviews nor asks for layout.
    if (oldSize != bounds.size) boundsSizeDidChange(oldSize);
}

void UIView::setCenter(CGPoint center) {
    animations_->willChange(AnimatedProperty::Center, center_, center);
    center_ = center;
}

void UIView::setTransform(CGAffineTransform transform) {
    animations_->willChange(AnimatedProperty::Transform, transform_, transform);
    transform_ = transform;
}

void UIView::setAlpha(CGFloat alpha) {
    animations_->willChange(AnimatedProperty::Alpha, alpha_, alpha);
    alpha_ = alpha;
}

void UIView::setHidden(bool hidden) {
    hidden_ = hidden;
}

void UIView::setBackgroundColor(std::shared_ptr<UIColor> color) {
    animations_->willChange(AnimatedProperty::Background, componentsOf(backgroundColor_),
                            componentsOf(color));
    backgroundColor_ = std::move(color);
}

// The nearest ancestor with its own tint decides; the system blue applies when no view up to the
// root has one.
std::shared_ptr<UIColor> UIView::tintColor() const {
    if (tintColor_) return tintColor_;
    if (auto parent = superview()) return parent->tintColor();
    return UIColor::systemBlueColor();
}

void UIView::setAccessibilityIdentifier(std::string identifier) {
    accessibilityIdentifier_ = std::move(identifier);
}

void UIView::boundsSizeDidChange(CGSize oldSize) {
    if (autoresizesSubviews_)
        for (const auto& subview : std::vector(subviews_))
            subview->resizeWithOldSuperviewSize(oldSize, bounds_.size);
    setNeedsLayout();
}

void UIView::resizeWithOldSuperviewSize(CGSize oldSize, CGSize newSize) {
    if (autoresizingMask_ == UIViewAutoresizingNone) return;
    // In the untransformed frame, so that a scaled or turned view keeps its transform.
    double x = center_.x - bounds_.size.width / 2, width = bounds_.size.width;
    double y = center_.y - bounds_.size.height / 2, height = bounds_.size.height;
    unsigned long mask = autoresizingMask_;
    resizeAxis(x, width, oldSize.width, newSize.width - oldSize.width,
               mask & UIViewAutoresizingFlexibleLeftMargin, mask & UIViewAutoresizingFlexibleWidth,
               mask & UIViewAutoresizingFlexibleRightMargin);
    resizeAxis(y, height, oldSize.height, newSize.height - oldSize.height,
               mask & UIViewAutoresizingFlexibleTopMargin, mask & UIViewAutoresizingFlexibleHeight,
               mask & UIViewAutoresizingFlexibleBottomMargin);
    CGPoint center{x + width / 2, y + height / 2};
    // Unchanged values are not set again, so the animations are not told of a change that did not
    // happen.
    if (center != center_) setCenter(center);
    if (width != bounds_.size.width || height != bounds_.size.height)
        setBounds({bounds_.origin, {width, height}});
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    if (!view || view.get() == this) return;
    // Refuses an ancestor of this view, which would close a loop in the tree and make the walks up
    // through superview() endless.
    if (isDescendantOfView(*view))
        throw objc::NSException("NSInvalidArgumentException",
                                "a view cannot be added to its own subview");
    // shared_from_this needs this view to be owned by a shared_ptr already; otherwise it throws.
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    // Adding a view to its present parent only moves it to the front, without the notifications
    // below.
    if (view->superview().get() == this) {
        bringSubviewToFront(view);
        return;
    }
    // Uses detachFromSuperview rather than removeFromSuperview, so a view changing parents gets
    // one didMoveToSuperview, sent once the new link is in place.
    view->detachFromSuperview();
    subviews_.push_back(view);
    view->superview_ = self;
    didAddSubview(view);
    view->didMoveToSuperview();
    view->setNeedsLayout();
    setNeedsLayout();
}

// Adds the view through addSubview for its checks and notifications, then moves it. The index
// counts the list without the view: inserting C at 1 into A, B gives A, C, B, and an index past
// the end puts it in front.
void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, std::size_t index) {
    addSubview(view);
    auto found = std::find(subviews_.begin(), subviews_.end(), view);
    if (found == subviews_.end()) return;
    subviews_.erase(found);
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())),
                     view);
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    auto found = std::find(subviews_.begin(), subviews_.end(), view);
    if (found == subviews_.end()) return;
    subviews_.erase(found);
    subviews_.push_back(view);
}

// Unlinks both sides without notifying, which is left to the callers. They must hold a reference
// to this view, as erasing it drops the parent's and superview_ is still used afterwards.
void UIView::detachFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [this](const auto& sibling) { return sibling.get() == this; }),
                   siblings.end());
    superview_.reset();
    parent->setNeedsLayout();
}

void UIView::removeFromSuperview() {
    if (!superview()) return;
    // Keeps this view alive while it leaves: its parent may hold the last reference.
    auto keep = shared_from_this();
    detachFromSuperview();
    didMoveToSuperview();
}

// A view counts as its own descendant.
bool UIView::isDescendantOfView(const UIView& view) const {
    for (const UIView* v = this; v;) {
        if (v == &view) return true;
        auto parent = v->superview();
        v = parent.get();
    }
    return false;
}

// Searches depth first, this view before its subviews and those from back to front, so the first
// match wins when identifiers repeat.
std::shared_ptr<UIView> UIView::viewWithAccessibilityIdentifier(std::string_view identifier) {
    if (accessibilityIdentifier_ == identifier)
        return std::static_pointer_cast<UIView>(shared_from_this());
    for (const auto& subview : subviews_)
        if (auto found = subview->viewWithAccessibilityIdentifier(identifier)) return found;
    return nullptr;
}

// Marks this view and queues one block however many views ask before it runs.
void UIView::setNeedsLayout() {
    needsLayout_ = true;
    if (layoutScheduled()) return;
    layoutScheduled() = true;
    dispatch_async(dispatch_get_main_queue(), [] {
        // Cleared before the pass, so that a request made during it queues another one.
        layoutScheduled() = false;
        if (uikit::LayoutPass pass = layoutPass()) pass();
    });
}

void UIView::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the call, so that a request made inside layoutSubviews is not lost.
        needsLayout_ = false;
        objc::Id self = shared_from_this();
        // Sent through the runtime, so that a replaced `layoutSubviews` runs.
        if (isa())
            objc::msgSend<void>(self, "layoutSubviews");
        else
            layoutSubviews();
    }
    // Subviews are visited even when this view needed no layout, and after it, so they see the
    // sizes it has just given them.
    for (const auto& subview : std::vector(subviews_))
        subview->layoutIfNeeded();
}

// From the parent's coordinates (the screen's for a root) to this view's, and back.
namespace {
// Takes the point relative to the centre, undoes the transform, then measures from the bounds
// origin. With centre {60, 40}, bounds {0, 100, 100, 40} and no transform, {20, 30} becomes {-40,
// -10}, then {10, 110}.
CGPoint toLocal(const UIView& view, CGPoint point) {
    CGPoint offset{point.x - view.center().x, point.y - view.center().y};
    CGPoint turned = CGPointApplyAffineTransform(offset, CGAffineTransformInvert(view.transform()));
    CGRect bounds = view.bounds();
    return {turned.x + bounds.origin.x + bounds.size.width / 2,
            turned.y + bounds.origin.y + bounds.size.height / 2};
}

// The reverse of toLocal, with the steps in opposite order: the same view turns {10, 110} back
// into {20, 30}.
CGPoint toParent(const UIView& view, CGPoint point) {
    CGRect bounds = view.bounds();
    CGPoint offset{point.x - bounds.origin.x - bounds.size.width / 2,
                   point.y - bounds.origin.y - bounds.size.height / 2};
    CGPoint turned = CGPointApplyAffineTransform(offset, view.transform());
    return {turned.x + view.center().x, turned.y + view.center().y};
}

// No view returns the point unchanged, as it is then already in the screen's coordinates.
CGPoint toScreen(const UIView* view, CGPoint point) {
    // Declared outside the loop so that the parent stays owned while the next round uses it.
    std::shared_ptr<UIView> parent;
    for (; view; view = parent.get()) {
        point = toParent(*view, point);
        parent = view->superview();
    }
    return point;
}

CGPoint fromScreen(const UIView& view, CGPoint point) {
    std::vector<const UIView*> chain;
    std::shared_ptr<UIView> parent;
    for (const UIView* v = &view; v; v = parent.get()) {
        chain.push_back(v);
        parent = v->superview();
    }
    // The chain was gathered from the view up to its root; it is walked backwards because each
    // toLocal needs a point in the parent's coordinates.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = toLocal(**it, point);
    return point;
}
} // namespace

// Goes by way of the screen, so the two views need no common ancestor. A null view means the
// screen.
CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    if (view == this) return point;
    return fromScreen(*this, toScreen(view, point));
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    if (view == this) return point;
    CGPoint screen = toScreen(this, point);
    return view ? fromScreen(*view, screen) : screen;
}

bool UIView::pointInside(CGPoint point) const {
    return CGRectContainsPoint(bounds_, point);
}

// Returns the deepest view under the point, trying the frontmost subview first. Subviews are asked
// only when the point lies inside this view, so a part sticking out of its parent is not hit, even
// where it is drawn.
std::shared_ptr<UIView> UIView::hitTest(CGPoint point) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInside(point)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& subview = *it;
        if (auto hit = subview->hitTest(toLocal(*subview, point))) return hit;
    }
    return std::static_pointer_cast<UIView>(shared_from_this());
}

void UIView::animateWithDuration(double duration, double delay, unsigned long options,
                                 const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    ViewAnimations::animate(duration, delay, options, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations) {
    ViewAnimations::animate(duration, 0, 0, animations, nullptr);
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    ViewAnimations::animate(duration, 0, 0, animations, std::move(completion));
}

void UIView::performWithoutAnimation(const std::function<void()>& actions) {
    ViewAnimations::withoutAnimation(actions);
}

// In these getters the type given to std::get must be the one the property holds, as a mismatch
// throws std::bad_variant_access.
CGPoint UIView::presentationCenter() const {
    return std::get<CGPoint>(animations_->present(AnimatedProperty::Center, center_));
}

CGRect UIView::presentationBounds() const {
    return std::get<CGRect>(animations_->present(AnimatedProperty::Bounds, bounds_));
}

CGAffineTransform UIView::presentationTransform() const {
    return std::get<CGAffineTransform>(
        animations_->present(AnimatedProperty::Transform, transform_));
}

CGFloat UIView::presentationAlpha() const {
    return std::get<CGFloat>(animations_->present(AnimatedProperty::Alpha, alpha_));
}

std::shared_ptr<UIColor> UIView::presentationBackgroundColor() const {
    if (!backgroundColor_) return nullptr;
    RGBA shown = std::get<RGBA>(
        animations_->present(AnimatedProperty::Background, backgroundColor_->components()));
    // When the shown colour equals the set one, the caller gets the very object that was set, not
    // an equal copy.
    if (shown == backgroundColor_->components()) return backgroundColor_;
    return UIColor::colorWithRGBA(shown);
}

// The same calculation as frame(), made from the values on show.
CGRect UIView::presentationFrame() const {
    CGRect bounds = presentationBounds();
    CGPoint center = presentationCenter();
    CGRect local = CGRectMake(-bounds.size.width / 2, -bounds.size.height / 2, bounds.size.width,
                              bounds.size.height);
    CGRect box = CGRectApplyAffineTransform(local, presentationTransform());
    box.origin.x += center.x;
    box.origin.y += center.y;
    return box;
}

bool UIView::isAnimating() const {
    return animations_->anyRunning();
}

namespace uikit {

void setLayoutPass(LayoutPass pass) {
    layoutPass() = pass;
}

// Lets the next setNeedsLayout queue a block again. If a queued block were dropped without
// running, the flag would stay set and no later request would be scheduled.
void resetLayout() {
    layoutScheduled() = false;
}

} // namespace uikit

namespace uikit {

using objc::BOOL;
using objc::Id;
using objc::SEL;

namespace {

// A block sent with an animation, as the C++ animation takes it; none stays none.
std::function<void()> actionsOf(const Id& block) {
    if (!block) return nullptr;
    return [run = objc::Block<void()>(block)] { run(); };
}

std::function<void(bool)> completionOf(const Id& block) {
    if (!block) return nullptr;
    return [run = objc::Block<void(BOOL)>(block)](bool finished) { run(finished); };
}

std::shared_ptr<UIView> viewOf(const Id& self) {
    return receiver<UIView>(self);
}

void defineViewLookMethods(objc::Class view) {
    define(
        view, "center", +[](Id self, SEL) { return viewOf(self)->center(); }, "{CGPoint=dd}@:");
    define(
        view, "setCenter:", +[](Id self, SEL, CGPoint center) { viewOf(self)->setCenter(center); },
        "v@:{CGPoint=dd}");
    define(
        view, "transform", +[](Id self, SEL) { return viewOf(self)->transform(); },
        "{CGAffineTransform=dddddd}@:");
    define(
        view, "setTransform:",
        +[](Id self, SEL, CGAffineTransform transform) { viewOf(self)->setTransform(transform); },
        "v@:{CGAffineTransform=dddddd}");
    define(
        view, "backgroundColor",
        +[](Id self, SEL) -> Id { return viewOf(self)->backgroundColor(); }, "@@:");
    define(
        view, "tintColor", +[](Id self, SEL) -> Id { return viewOf(self)->tintColor(); }, "@@:");
    define(
        view, "setTintColor:",
        +[](Id self, SEL, Id color) { viewOf(self)->setTintColor(color.as<UIColor>()); }, "v@:@");
    define(
        view, "autoresizingMask", +[](Id self, SEL) { return viewOf(self)->autoresizingMask(); },
        "Q@:");
    define(
        view, "setAutoresizingMask:",
        +[](Id self, SEL, unsigned long mask) { viewOf(self)->setAutoresizingMask(mask); }, "v@:Q");
    define(
        view, "clipsToBounds", +[](Id self, SEL) -> BOOL { return viewOf(self)->clipsToBounds(); },
        "c@:");
    define(
        view, "setClipsToBounds:",
        +[](Id self, SEL, BOOL clips) { viewOf(self)->setClipsToBounds(clips); }, "v@:c");
    define(
        view, "isUserInteractionEnabled",
        +[](Id self, SEL) -> BOOL { return viewOf(self)->isUserInteractionEnabled(); }, "c@:");
    define(
        view, "accessibilityIdentifier",
        +[](Id self, SEL) -> Id {
            const std::string& identifier = viewOf(self)->accessibilityIdentifier();
            return identifier.empty() ? Id() : boxText(identifier);
        },
        "@@:");
    define(
        view, "layer", +[](Id self, SEL) { return CALayer::layerOf(*viewOf(self)); }, "@@:");
    define(
        view, "subviews",
        +[](Id self, SEL) -> Id {
            std::vector<Id> subviews;
            for (const auto& subview : viewOf(self)->subviews())
                subviews.push_back(subview);
            return NSArray::arrayWithObjects(std::move(subviews));
        },
        "@@:");
}

void defineAnimationMethods(objc::Class view) {
    defineClass(
        view, "animateWithDuration:animations:",
        +[](Id, SEL, CGFloat duration, Id animations) {
            UIView::animateWithDuration(duration, actionsOf(animations));
        },
        "v@:d@?");
    defineClass(
        view, "animateWithDuration:animations:completion:",
        +[](Id, SEL, CGFloat duration, Id animations, Id completion) {
            UIView::animateWithDuration(duration, actionsOf(animations), completionOf(completion));
        },
        "v@:d@?@?");
    defineClass(
        view, "animateWithDuration:delay:options:animations:completion:",
        +[](Id, SEL, CGFloat duration, CGFloat delay, unsigned long options, Id animations,
            Id completion) {
            UIView::animateWithDuration(duration, delay, options, actionsOf(animations),
                                        completionOf(completion));
        },
        "v@:ddQ@?@?");
    defineClass(
        view, "performWithoutAnimation:",
        +[](Id, SEL, Id actions) { UIView::performWithoutAnimation(actionsOf(actions)); }, "v@:@?");
}

} // namespace

// The runtime's face of the class: what plug-ins send by name or replace.
void defineViewMethods(objc::Class view) {
    defineViewLookMethods(view);
    defineAnimationMethods(view);
    // `[[UIView alloc] init]` is a view with a zero frame, through `initWithFrame:` (so a
    // subclass's runs).
    define(
        view, "init",
        +[](Id self, SEL) { return objc::msgSend<Id>(self, "initWithFrame:", CGRectZero); }, "@@:");
    define(
        view, "initWithFrame:",
        +[](Id self, SEL, CGRect frame) -> Id {
            receiver<UIView>(self)->initWithFrame(frame);
            return self;
        },
        types("@@:R"));
    define(
        view, "layoutSubviews", +[](Id self, SEL) { receiver<UIView>(self)->layoutSubviews(); },
        "v@:");
    define(
        view, "setNeedsLayout", +[](Id self, SEL) { receiver<UIView>(self)->setNeedsLayout(); },
        "v@:");
    define(
        view, "layoutIfNeeded", +[](Id self, SEL) { receiver<UIView>(self)->layoutIfNeeded(); },
        "v@:");
    define(
        view, "frame", +[](Id self, SEL) { return receiver<UIView>(self)->frame(); }, types("R@:"));
    define(
        view,
        "setFrame:", +[](Id self, SEL, CGRect frame) { receiver<UIView>(self)->setFrame(frame); },
        types("v@:R"));
    define(
        view, "bounds", +[](Id self, SEL) { return receiver<UIView>(self)->bounds(); },
        types("R@:"));
    define(
        view, "setBounds:",
        +[](Id self, SEL, CGRect bounds) { receiver<UIView>(self)->setBounds(bounds); },
        types("v@:R"));
    define(
        view, "isHidden", +[](Id self, SEL) -> BOOL { return receiver<UIView>(self)->isHidden(); },
        "c@:");
    define(
        view,
        "setHidden:", +[](Id self, SEL, BOOL hidden) { receiver<UIView>(self)->setHidden(hidden); },
        "v@:c");
    define(
        view, "alpha", +[](Id self, SEL) { return receiver<UIView>(self)->alpha(); }, "d@:");
    define(
        view,
        "setAlpha:", +[](Id self, SEL, CGFloat alpha) { receiver<UIView>(self)->setAlpha(alpha); },
        "v@:d");
    define(
        view, "setBackgroundColor:",
        +[](Id self, SEL, Id color) {
            receiver<UIView>(self)->setBackgroundColor(color.as<UIColor>());
        },
        "v@:@");
    define(
        view, "addSubview:",
        +[](Id self, SEL, Id subview) { receiver<UIView>(self)->addSubview(subview.as<UIView>()); },
        "v@:@");
    define(
        view, "removeFromSuperview",
        +[](Id self, SEL) { receiver<UIView>(self)->removeFromSuperview(); }, "v@:");
    define(
        view, "superview", +[](Id self, SEL) -> Id { return receiver<UIView>(self)->superview(); },
        "@@:");
    define(
        view, "setUserInteractionEnabled:",
        +[](Id self, SEL, BOOL enabled) {
            receiver<UIView>(self)->setUserInteractionEnabled(enabled);
        },
        "v@:c");
    define(
        view, "setAccessibilityIdentifier:",
        +[](Id self, SEL, Id identifier) {
            receiver<UIView>(self)->setAccessibilityIdentifier(textOf(identifier));
        },
        "v@:@");
}

} // namespace uikit
