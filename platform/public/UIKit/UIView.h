#pragma once

#include "Foundation/NSString.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIKitTypes.h"

namespace objc {

class UIView : public NSObject {
public:
    static constexpr const char* className = "UIView";
    using NSObject::NSObject;

    Id initWithFrame(CGRect frame) const { return send<"initWithFrame:", Id>(*this, frame); }

    CGRect frame() const { return send<"frame", CGRect>(*this); }
    void setFrame(CGRect frame) const { send<"setFrame:">(*this, frame); }
    CGRect bounds() const { return send<"bounds", CGRect>(*this); }
    void setBounds(CGRect bounds) const { send<"setBounds:">(*this, bounds); }
    CGPoint center() const { return send<"center", CGPoint>(*this); }
    void setCenter(CGPoint center) const { send<"setCenter:">(*this, center); }
    CGAffineTransform transform() const { return send<"transform", CGAffineTransform>(*this); }
    void setTransform(CGAffineTransform transform) const {
        send<"setTransform:">(*this, transform);
    }
    CGFloat alpha() const { return send<"alpha", CGFloat>(*this); }
    void setAlpha(CGFloat alpha) const { send<"setAlpha:">(*this, alpha); }
    BOOL isHidden() const { return send<"isHidden", BOOL>(*this); }
    void setHidden(BOOL hidden) const { send<"setHidden:">(*this, hidden); }
    UIColor backgroundColor() const { return send<"backgroundColor", Id>(*this); }
    void setBackgroundColor(const UIColor& color) const {
        send<"setBackgroundColor:">(*this, color);
    }
    UIColor tintColor() const { return send<"tintColor", Id>(*this); }
    void setTintColor(const UIColor& color) const { send<"setTintColor:">(*this, color); }
    NSUInteger autoresizingMask() const { return send<"autoresizingMask", NSUInteger>(*this); }
    void setAutoresizingMask(NSUInteger mask) const { send<"setAutoresizingMask:">(*this, mask); }
    BOOL clipsToBounds() const { return send<"clipsToBounds", BOOL>(*this); }
    void setClipsToBounds(BOOL clips) const { send<"setClipsToBounds:">(*this, clips); }
    BOOL isUserInteractionEnabled() const { return send<"isUserInteractionEnabled", BOOL>(*this); }
    void setUserInteractionEnabled(BOOL enabled) const {
        send<"setUserInteractionEnabled:">(*this, enabled);
    }
    NSString accessibilityIdentifier() const { return send<"accessibilityIdentifier", Id>(*this); }
    void setAccessibilityIdentifier(const NSString& identifier) const {
        send<"setAccessibilityIdentifier:">(*this, identifier);
    }
    CALayer layer() const { return send<"layer", Id>(*this); }

    // The hierarchy. `window` answers a UIWindow, `subviews` an NSArray of views.
    UIView superview() const { return send<"superview", Id>(*this); }
    Id subviews() const { return send<"subviews", Id>(*this); }
    Id window() const { return send<"window", Id>(*this); }
    void addSubview(const UIView& view) const { send<"addSubview:">(*this, view); }
    void removeFromSuperview() const { send<"removeFromSuperview">(*this); }
    void addGestureRecognizer(const Id& recognizer) const {
        send<"addGestureRecognizer:">(*this, recognizer);
    }

    void layoutSubviews() const { send<"layoutSubviews">(*this); }
    void setNeedsLayout() const { send<"setNeedsLayout">(*this); }
    void layoutIfNeeded() const { send<"layoutIfNeeded">(*this); }

    // Animations: what the blocks change is animated; the completion is told whether the
    // animation ran to its end.
    static void animateWithDuration(CGFloat duration, Block<void()> animations) {
        sendToClass<"animateWithDuration:animations:">(className, duration, animations);
    }
    static void animateWithDuration(CGFloat duration, Block<void()> animations,
                                    Block<void(BOOL)> completion) {
        sendToClass<"animateWithDuration:animations:completion:">(className, duration, animations,
                                                                  completion);
    }
    static void animateWithDuration(CGFloat duration, CGFloat delay, NSUInteger options,
                                    Block<void()> animations, Block<void(BOOL)> completion) {
        sendToClass<"animateWithDuration:delay:options:animations:completion:">(
            className, duration, delay, options, animations, completion);
    }
    static void performWithoutAnimation(Block<void()> actions) {
        sendToClass<"performWithoutAnimation:">(className, actions);
    }
};

} // namespace objc
