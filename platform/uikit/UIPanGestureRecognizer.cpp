#include "platform/uikit/UIPanGestureRecognizer.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/registration.h"

namespace {
// A translation is a difference of points: the difference of their images in `view`.
CGPoint inView(CGPoint screenPoint, const UIView* view) {
    return view ? view->convertPointFromView(screenPoint, nullptr) : screenPoint;
}
} // namespace

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const {
    CGPoint now = locationInView(view);
    CGPoint origin = inView(screenOrigin_, view);
    return {now.x - origin.x, now.y - origin.y};
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view) {
    CGPoint now = locationInView(view);
    CGPoint origin{now.x - translation.x, now.y - translation.y};
    screenOrigin_ = view ? view->convertPointToView(origin, nullptr) : origin;
}

bool UIPanGestureRecognizer::isInProgress() const {
    return state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged;
}

void UIPanGestureRecognizer::willDeliver(UIGestureRecognizerState state, CGPoint screenPoint) {
    if (state == UIGestureRecognizerStateBegan) screenOrigin_ = screenPoint;
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void definePanGestureMethods(objc::Class pan) {
    define(
        pan, "setMinimumNumberOfTouches:",
        +[](Id self, SEL, unsigned long touches) {
            receiver<UIPanGestureRecognizer>(self)->setMinimumNumberOfTouches(
                static_cast<long>(touches));
        },
        "v@:Q");
    define(
        pan, "setMaximumNumberOfTouches:",
        +[](Id self, SEL, unsigned long touches) {
            receiver<UIPanGestureRecognizer>(self)->setMaximumNumberOfTouches(
                static_cast<long>(touches));
        },
        "v@:Q");
    define(
        pan, "translationInView:",
        +[](Id self, SEL, Id view) {
            return receiver<UIPanGestureRecognizer>(self)->translationInView(
                view.as<UIView>().get());
        },
        "{CGPoint=dd}@:@");
}

} // namespace uikit
