#pragma once

// A view that shows an image scaled to its bounds; a template image fills with the tint colour.

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

class UIImageView final : public UIView {
public:
    static constexpr const char* className = "UIImageView";

    UIImageView();
    // `initWithImage:`: the frame becomes (0, 0, the image's size).
    void initWithImage(std::shared_ptr<UIImage> image);

    std::shared_ptr<UIImage> image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }

private:
    std::shared_ptr<UIImage> image_;
};

// `[[UIImageView alloc] initWithImage:image]`.
std::shared_ptr<UIImageView> makeImageView(std::shared_ptr<UIImage> image);
