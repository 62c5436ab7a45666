/*
 * Builds image views framed to their image's size, with touches off until a caller turns them on.
 */
#include "platform/uikit/UIImageView.h"

#include "platform/uikit/registration.h"

UIImageView::UIImageView() {
    setUserInteractionEnabled(false);
}

void UIImageView::initWithImage(std::shared_ptr<UIImage> image) {
    CGSize size = image ? image->size() : CGSizeZero;
    initWithFrame(CGRectMake(0, 0, size.width, size.height));
    // Moved last, because the size above is read from it.
    image_ = std::move(image);
}

std::shared_ptr<UIImageView> makeImageView(std::shared_ptr<UIImage> image) {
    auto view = uikit::instanceOf<UIImageView>();
    view->initWithImage(std::move(image));
    return view;
}
