#pragma once

// An image read from a PNG file on the device. Its size is in points: the pixel size divided by
// its scale (2 for a file named "…@2x.png", 3 for "…@3x.png", else 1). On a screen of scale 2 or
// 3, `imageWithContentsOfFile:` of "name.png" prefers "name@2x.png" or "name@3x.png" beside it.

#include "UIKit/UIKitTypes.h"
#include "platform/runtime/objc.h"
#include "platform/uikit/CGGeometry.h"

#include <memory>
#include <string>

class UIImage final : public objc::Object {
public:
    static constexpr const char* className = "UIImage";

    // None when the file is missing or is not a PNG image.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& devicePath);

    // A copy drawing in `mode`; template images draw as their alpha filled with the tint colour.
    std::shared_ptr<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;

    // `_imageScaledToProportion:interpolationQuality:`: a copy of `proportion` times the size, from
    // the same pixels; none for a proportion that is not a positive number. The quality (0 to 5)
    // is kept for what draws it.
    std::shared_ptr<UIImage> imageScaledToProportion(CGFloat proportion, int quality) const;

    CGSize size() const;
    int interpolationQuality() const { return interpolationQuality_; }
    CGFloat scale() const { return scale_; }
    CGSize pixelSize() const { return pixelSize_; }
    UIImageRenderingMode renderingMode() const { return renderingMode_; }
    // The device path asked for, and the host file actually read (perhaps its @2x variant).
    const std::string& path() const { return path_; }
    const std::string& hostPath() const { return hostPath_; }

private:
    std::string path_;
    std::string hostPath_;
    CGSize pixelSize_;
    CGFloat scale_ = 1;
    UIImageRenderingMode renderingMode_ = UIImageRenderingModeAutomatic;
    int interpolationQuality_ = 0;

    std::shared_ptr<UIImage> copy() const;
};
