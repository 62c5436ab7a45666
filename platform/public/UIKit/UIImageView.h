#pragma once

#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

namespace objc {

class UIImageView : public UIView {
public:
    static constexpr const char* className = "UIImageView";
    using UIView::UIView;

    // Sized to the image, at the origin.
    Id initWithImage(const UIImage& image) const {
        return send<"initWithImage:", Id>(*this, image);
    }
    UIImage image() const { return send<"image", Id>(*this); }
    void setImage(const UIImage& image) const { send<"setImage:">(*this, image); }
};

} // namespace objc
