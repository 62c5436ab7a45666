#pragma once

// Pictures of the device's screen as the user sees it: the home screen with its status bar, then
// every window back to front, each view with its transform, alpha, clipping, rounded corners and
// content (backdrop blur and tint, labels with bold ranges, tinted template images, sliders,
// buttons, scroll views at their offset, chevrons, switch toggles). Text is set in Inter, falling
// back to DejaVu Sans.
//
// The picture is drawn from a description of the screen (sim/painter/screen.h), so it can be made
// in any process.

#include "sim/painter/screen.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _cairo_surface;

namespace sim {

class ScreenPicture final {
public:
    explicit ScreenPicture(const ScreenState& screen);
    ~ScreenPicture();
    ScreenPicture(const ScreenPicture&) = delete;
    ScreenPicture& operator=(const ScreenPicture&) = delete;

    int pixelWidth() const;
    int pixelHeight() const;
    // The colour of the pixel under a point of the screen, components 0 to 255, not premultiplied;
    // all 0 outside the picture.
    struct Pixel {
        int red = 0, green = 0, blue = 0, alpha = 0;
    };
    Pixel pixelAt(double x, double y) const;
    // Every pixel, row by row, as 0xAARRGGBB with colours not premultiplied.
    std::vector<std::uint32_t> argbPixels() const;
    // Writes the picture as PNG, replacing the file only once it is complete. Raises
    // std::runtime_error when it cannot.
    void writePng(const std::string& hostPath) const;

private:
    std::unique_ptr<_cairo_surface, void (*)(_cairo_surface*)> surface_;
    double width_; // in points
};

} // namespace sim
