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

// A picture is stored upright for the interface it shows, in the interface's own size (a turned
// iPhone 5s gives 1136 × 640 pixels), as the phone stores a screenshot; its points are the
// interface's.
class ScreenPicture final {
public:
    explicit ScreenPicture(const ScreenState& screen);
    // Stored upright for the interface orientation `storedFor` whatever the screen shows, as a
    // recording keeps the one it started in.
    ScreenPicture(const ScreenState& screen, long storedFor);
    ~ScreenPicture();
    ScreenPicture(const ScreenPicture&) = delete;
    ScreenPicture& operator=(const ScreenPicture&) = delete;

    // The orientation of the interface the picture is stored upright for.
    long orientation() const { return orientation_; }
    // Which way up a picture of the screen is stored: the interface's, unless nothing that turns
    // is on a screen SpringBoard keeps upright.
    static long orientationOf(const ScreenState& screen);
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
    long orientation_;
};

} // namespace sim
