#pragma once

// A rectangle on the screen and the root of every visible object: geometry (bounds, centre,
// transform; the frame is derived from them), look (alpha, hidden, background, corner radius,
// clipping, tint), a tree of subviews back to front, autoresizing when the parent's bounds change,
// hit-testing, gesture recognisers, and animation on the device's virtual clock.
//
// Animatable: centre, bounds (and so the frame), transform, alpha and background colour. Inside an
// animation block a setter changes the model at once (the getters answer the new value) while the
// `presentation…` accessors, which the screen shows, move from the start value to it over the
// duration with the curve asked for.

#include "UIKit/UIKitTypes.h"
#include "platform/runtime/objc.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIViewAnimationOptions.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIGestureRecognizer;
class UIWindow;
class ViewAnimations;

class UIView : public objc::Object {
public:
    static constexpr const char* className = "UIView";

    UIView();
    ~UIView() override;

    // The designated initialiser, `initWithFrame:` (also in the runtime). Subclasses extend it.
    virtual void initWithFrame(CGRect frame);

    // Geometry. The frame is the box around the transformed bounds, in the parent's coordinates;
    // setting it sets the centre and the bounds' size (the transform stays).
    CGRect frame() const;
    void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center);
    CGAffineTransform transform() const { return transform_; }
    void setTransform(CGAffineTransform transform);

    // Look.
    CGFloat alpha() const { return alpha_; }
    void setAlpha(CGFloat alpha);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    std::shared_ptr<UIColor> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::shared_ptr<UIColor> color);
    // `layer.cornerRadius`, `clipsToBounds` (`layer.masksToBounds`).
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius) { cornerRadius_ = radius; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    // The view's CALayer object once it was asked for (CALayer::layerOf makes it).
    const objc::Id& layerObject() const { return layer_; }
    void setLayerObject(objc::Id layer) { layer_ = std::move(layer); }
    // The own tint when set, else the parent's, else the system blue.
    std::shared_ptr<UIColor> tintColor() const;
    std::shared_ptr<UIColor> ownTintColor() const { return tintColor_; }
    void setTintColor(std::shared_ptr<UIColor> color) { tintColor_ = std::move(color); }

    // Behaviour.
    unsigned long autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned long mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string identifier);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    // The tree. Adding a view that has a parent moves it; adding it again brings it to the front.
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, std::size_t index);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();
    bool isDescendantOfView(const UIView& view) const;
    // The window at the root of this view's tree, none when it is in none (found by UIWindow's
    // code, which knows what a window is).
    std::shared_ptr<UIWindow> window() const;
    // The first view of this subtree (this view included, depth first) with the identifier.
    std::shared_ptr<UIView> viewWithAccessibilityIdentifier(std::string_view identifier);

    // Layout: `setNeedsLayout` schedules a layout pass on the main queue that sends
    // `layoutSubviews` through the runtime to every marked view of a window's tree. The platform
    // marks a view whose bounds change size and a view that gains or loses a subview.
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    // UIView's own `layoutSubviews` does nothing; subclasses and plug-ins replace it.
    virtual void layoutSubviews() {}

    // Coordinates: a point of this view from another view's (none: the screen's), and back.
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    bool pointInside(CGPoint point) const;
    // The deepest visible, interactive descendant under `point` (this view's coordinates), front
    // to back; none when this view is hidden, non-interactive, below alpha 0.01 or not under it.
    virtual std::shared_ptr<UIView> hitTest(CGPoint point);

    // Gesture recognisers, in the order they were added.
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
        return gestureRecognizers_;
    }

    // Animation. Completions run on the main queue with whether the animation ran to its end.
    static void animateWithDuration(double duration, double delay, unsigned long options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion);
    static void animateWithDuration(double duration, const std::function<void()>& animations);
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion);
    // Changes made inside `actions` are not animated, even inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& actions);

    // What the screen shows now: the model, or the value an animation has reached.
    CGPoint presentationCenter() const;
    CGRect presentationBounds() const;
    CGAffineTransform presentationTransform() const;
    CGFloat presentationAlpha() const;
    std::shared_ptr<UIColor> presentationBackgroundColor() const;
    CGRect presentationFrame() const;
    bool isAnimating() const;

protected:
    // Called after the bounds' size changed: autoresizes the subviews and marks for layout.
    virtual void boundsSizeDidChange(CGSize oldSize);
    // Applies the autoresizing mask for a parent whose bounds went from `oldSize` to `newSize`.
    void resizeWithOldSuperviewSize(CGSize oldSize, CGSize newSize);
    // A view added to this one, or removed from it.
    virtual void didAddSubview(const std::shared_ptr<UIView>&) {}
    virtual void didMoveToSuperview() {}

private:
    friend class ViewAnimations;
    void detachFromSuperview();

    CGRect bounds_;
    CGPoint center_;
    CGAffineTransform transform_;
    CGFloat alpha_ = 1;
    bool hidden_ = false;
    std::shared_ptr<UIColor> backgroundColor_;
    std::shared_ptr<UIColor> tintColor_;
    CGFloat cornerRadius_ = 0;
    bool clipsToBounds_ = false;
    objc::Id layer_;
    unsigned long autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool needsLayout_ = false;
    std::string accessibilityIdentifier_;
    long tag_ = 0;
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers_;
    std::unique_ptr<ViewAnimations> animations_;
};

// `[[T alloc] initWithFrame:frame]`: an instance of the class registered as `className` (T's own
// by default), which must make a T.
template <class T>
std::shared_ptr<T> makeView(CGRect frame = CGRectZero, std::string_view className = T::className) {
    auto view = objc::make<T>(className);
    view->initWithFrame(frame);
    return view;
}
