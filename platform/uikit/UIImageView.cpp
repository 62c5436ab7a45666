/*
 * Builds image views and gives the runtime their initialiser and image accessors. Both
 * makeImageView and the initWithImage: message end in the typed initWithImage.
 */
#include "platform/uikit/UIImageView.h"

#include "platform/uikit/registration.h"

UIImageView::UIImageView() {
    // An image view takes no touches unless its owner turns them on, as in UIKit.
    setUserInteractionEnabled(false);
}

void UIImageView::initWithImage(std::shared_ptr<UIImage> image) {
    // Read before the image is moved away below. An image of 58 by 58 pixels at scale 2 gives a
    // frame of 29 by 29 points; no image gives an empty frame.
    CGSize size = image ? image->size() : CGSizeZero;
    initWithFrame(CGRectMake(0, 0, size.width, size.height));
    image_ = std::move(image);
}

std::shared_ptr<UIImageView> makeImageView(std::shared_ptr<UIImage> image) {
    auto view = uikit::instanceOf<UIImageView>();
    view->initWithImage(std::move(image));
    return view;
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineImageViewMethods(objc::Class imageView) {
    define(
        imageView, "initWithImage:",
        +[](Id self, SEL, Id image) -> Id {
            receiver<UIImageView>(self)->initWithImage(image.as<UIImage>());
            return self;
        },
        "@@:@");
    define(
        imageView, "image",
        +[](Id self, SEL) -> Id { return receiver<UIImageView>(self)->image(); }, "@@:");
    define(
        imageView, "setImage:",
        +[](Id self, SEL, Id image) { receiver<UIImageView>(self)->setImage(image.as<UIImage>()); },
        "v@:@");
}

} // namespace uikit
