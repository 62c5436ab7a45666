#pragma once

// A gesture recogniser attached to a view: its targets' actions are sent through the runtime at
// each change of state, with the recogniser as the argument when the selector takes one. Targets
// are held weakly. The touch's position is kept in screen coordinates and converted on request.

#include "UIKit/UIKitTypes.h"
#include "platform/runtime/objc.h"
#include "platform/uikit/CGGeometry.h"

#include <memory>
#include <string_view>
#include <vector>

class UIView;

class UIGestureRecognizer : public objc::Object {
public:
    static constexpr const char* className = "UIGestureRecognizer";

    struct TargetAction {
        objc::WeakId target;
        objc::SEL action = nullptr;
    };

    // `initWithTarget:action:`.
    void initWithTarget(const objc::Id& target, std::string_view action);
    void addTarget(const objc::Id& target, std::string_view action);
    void removeTarget(const objc::Id& target, std::string_view action);
    const std::vector<TargetAction>& targetActions() const { return targetActions_; }

    std::shared_ptr<UIView> view() const { return view_.lock(); }
    UIGestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // The touch's position in `view`'s coordinates (none: the screen's).
    CGPoint locationInView(const UIView* view) const;
    long numberOfTouches() const { return numberOfTouches_; }

    // The device's side: moves the touch (screen coordinates), enters `state` and sends the
    // actions.
    void deliver(UIGestureRecognizerState state, CGPoint screenPoint, long touches = 1);

protected:
    virtual void willDeliver(UIGestureRecognizerState, CGPoint) {}

private:
    friend class UIView;
    void setView(const std::shared_ptr<UIView>& view) { view_ = view; }

    std::vector<TargetAction> targetActions_;
    std::weak_ptr<UIView> view_;
    UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    CGPoint screenLocation_;
    long numberOfTouches_ = 0;
};

// `[[T alloc] initWithTarget:target action:action]`.
template <class T>
std::shared_ptr<T> makeGestureRecognizer(const objc::Id& target, std::string_view action) {
    auto recognizer = objc::make<T>(T::className);
    recognizer->initWithTarget(target, action);
    return recognizer;
}
