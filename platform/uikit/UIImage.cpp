/*
 * Describes an image by its file, pixel size and scale, reading just the PNG header and decoding
 * no pixels. Loading tries the file made for the screen's scale before the plain one and takes the
 * scale from the name that was found. The size in points is pixels divided by scale, worked out on
 * request. Variants are copies with a field or two changed, so the original stays as it was.
 */
#include "platform/uikit/UIImage.h"

#include "platform/foundation/environment.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/registration.h"

#include <array>
#include <cmath>
#include <fstream>
#include <optional>

namespace {

// The pixel size from a PNG file's signature and header chunk; none when it is not a PNG.
std::optional<CGSize> readPNGSize(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    // Just enough for the size: 8 bytes of signature, 4 of chunk length, 4 of chunk type, then the
    // width at 16 and the height at 20. A missing or shorter file fails the read and gives no
    // size.
    std::array<unsigned char, 24> head{};
    if (!file.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
    static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (std::size_t i = 0; i < sizeof signature; ++i)
        if (head[i] != signature[i]) return std::nullopt;
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R')
        return std::nullopt;
    // PNG stores the highest byte first, so 0, 0, 1, 44 reads as 256 + 44 = 300. Widening to 32
    // unsigned bits before the shift keeps a high byte out of a sign bit.
    auto bigEndian = [&](std::size_t at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
               (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
    };
    return CGSize{static_cast<CGFloat>(bigEndian(16)), static_cast<CGFloat>(bigEndian(20))};
}

// 2 or 3 for a name ending "@2x.png" or "@3x.png" (any extension), else 1.
CGFloat scaleOfName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::size_t dot = name.find_last_of('.');
    std::string stem = name.substr(0, dot);
    // Asks for at least one character before the suffix, so a file called just "@2x.png" has scale
    // 1.
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
    return 1;
}

// "dir/name@Nx.ext" for "dir/name.ext".
std::string scaledVariant(const std::string& path, int scale) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    std::string suffix = "@" + std::to_string(scale) + "x";
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

} // namespace

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& devicePath) {
    if (devicePath.empty()) return nullptr;
    std::vector<std::string> candidates;
    int screenScale = static_cast<int>(std::lround(UIScreen::mainScreen()->scale()));
    if (scaleOfName(devicePath) == 1 && screenScale >= 2)
        candidates.push_back(scaledVariant(devicePath, screenScale));
    candidates.push_back(devicePath);
    const auto& environment = platform::Environment::current();
    for (const std::string& candidate : candidates) {
        std::string hostPath = environment.hostPath(candidate);
        std::optional<CGSize> pixels = readPNGSize(hostPath);
        if (!pixels) continue;
        auto image = uikit::instanceOf<UIImage>();
        image->path_ = devicePath;
        image->hostPath_ = hostPath;
        image->pixelSize_ = *pixels;
        image->scale_ = scaleOfName(candidate);
        return image;
    }
    return nullptr;
}

std::shared_ptr<UIImage> UIImage::copy() const {
    // A field added to the class has to be copied here too, or the rendering-mode and scaled
    // variants would lose it.
    auto image = uikit::instanceOf<UIImage>();
    image->path_ = path_;
    image->hostPath_ = hostPath_;
    image->pixelSize_ = pixelSize_;
    image->scale_ = scale_;
    image->renderingMode_ = renderingMode_;
    image->interpolationQuality_ = interpolationQuality_;
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    auto image = copy();
    image->renderingMode_ = mode;
    return image;
}

// The same pixels at a finer scale: `size` shrinks by the proportion, the picture stays sharp.
std::shared_ptr<UIImage> UIImage::imageScaledToProportion(CGFloat proportion, int quality) const {
    // The negated test also turns away NaN, for which every ordering comparison is false. An
    // infinite proportion would make the scale 0, and size() divides by it.
    if (!(proportion > 0) || !std::isfinite(proportion)) return nullptr;
    auto image = copy();
    // With 100 pixels at scale 2 the width is 50 points; proportion 0.5 makes the scale 4 and the
    // width 25, with the pixel size unchanged.
    image->scale_ = scale_ / proportion;
    image->interpolationQuality_ = quality;
    return image;
}

CGSize UIImage::size() const {
    return {pixelSize_.width / scale_, pixelSize_.height / scale_};
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineImageMethods(objc::Class image) {
    defineClass(
        image, "imageWithContentsOfFile:",
        +[](Id, SEL, Id path) -> Id { return UIImage::imageWithContentsOfFile(textOf(path)); },
        "@@:@");
    define(
        image, "imageWithRenderingMode:",
        +[](Id self, SEL, long mode) -> Id {
            return receiver<UIImage>(self)->imageWithRenderingMode(
                static_cast<UIImageRenderingMode>(mode));
        },
        "@@:q");
    define(
        image, "size", +[](Id self, SEL) { return receiver<UIImage>(self)->size(); },
        "{CGSize=dd}@:");
    // The "i" stands for a plain int, unlike the "q" of the rendering mode, so the lambda takes
    // the quality as int and not long.
    define(
        image, "_imageScaledToProportion:interpolationQuality:",
        +[](Id self, SEL, CGFloat proportion, int quality) -> Id {
            return receiver<UIImage>(self)->imageScaledToProportion(proportion, quality);
        },
        "@@:di");
}

} // namespace uikit
