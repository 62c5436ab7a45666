/*
 * Gives a view's layer its runtime methods, each of which reads or writes the view behind the
 * layer. layerOf links the two, and the registered methods then resolve the receiver to a CALayer
 * and ask it for its view.
 */
#include "platform/uikit/CALayer.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/registration.h"

using objc::BOOL;
using objc::Id;
using objc::SEL;

Id CALayer::layerOf(UIView& view) {
    if (Id layer = view.layerObject()) return layer;
    auto layer = uikit::instanceOf<CALayer>();
    // shared_from_this needs a view already owned by a shared_ptr, so a layer cannot be asked for
    // inside a view's constructor.
    layer->view_ = std::static_pointer_cast<UIView>(view.shared_from_this());
    view.setLayerObject(layer);
    return layer;
}

namespace uikit {

void registerLayerClass() {
    objc::Class layer = registerClass<CALayer>("NSObject");
    define(
        layer, "cornerRadius",
        +[](Id self, SEL) -> CGFloat {
            auto view = receiver<CALayer>(self)->view();
            return view ? view->cornerRadius() : 0;
        },
        "d@:");
    define(
        layer, "setCornerRadius:",
        +[](Id self, SEL, CGFloat radius) {
            // The shared_ptr from view() keeps the view alive until the call ends.
            if (auto view = receiver<CALayer>(self)->view()) view->setCornerRadius(radius);
        },
        "v@:d");
    define(
        layer, "masksToBounds",
        +[](Id self, SEL) -> BOOL {
            auto view = receiver<CALayer>(self)->view();
            return view && view->clipsToBounds();
        },
        "c@:");
    define(
        layer, "setMasksToBounds:",
        +[](Id self, SEL, BOOL masks) {
            if (auto view = receiver<CALayer>(self)->view()) view->setClipsToBounds(masks);
        },
        "v@:c");
}

} // namespace uikit
