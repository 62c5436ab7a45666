#pragma once

// The painter: the home screen or lock screen, the status bar, and view trees in the node form,
// drawn into a Cairo context scaled to points. It sees nothing but the screen state it is given.

#include "sim/painter/images.h"
#include "sim/painter/paint_basics.h"
#include "sim/painter/screen.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim::paint {

class Painter final {
public:
    Painter(cairo_t* cairo, cairo_surface_t* screen, const ScreenState& state)
        : cairo_(cairo), screen_(screen), state_(state) {}

    // The wallpaper with the app icons, or the lock screen.
    void paintHomeScreen();
    // Whether paintHomeScreen() lays opaque pixels over every pixel of the screen's surface, so
    // that what the surface held before cannot show (an opaque pixel laid over another is itself).
    bool backgroundHidesTheSurface();
    void paintStatusBar();
    void paintWindow(const Json& window) { paintView(window, systemBlue); }

private:
    // The screen under the windows (home_screen_painting.cpp). The wallpaper and the icons are
    // kept from one picture for the next by what they are drawn from (BackgroundKey): they read
    // nothing of the state that is not in it.
    bool paintKeptBackground(bool icons);
    Surface keptBackgroundPixels(bool icons, bool& opaque);
    void paintWallpaper();
    void paintIcons();
    void paintLockScreen();
    void paintPadlock(double centreX);
    // Answers where what it drew begins on the left.
    double paintStatusBattery(double right);
    // The switches' glyphs: the signal's side from `left`, the battery's side up to `right`.
    void paintStatusGlyphs(double left, double right);
    // White over the wallpaper, black over an app.
    const Colour& statusBarInk() const;

    // Views and their content (view_painting.cpp; backdrops in backdrop_painting.cpp).
    void paintView(const Json& node, const Colour& inheritedTint);
    bool placeView(const Json& node, const Rect& frame);
    bool paintBackgroundAtAlpha(const Json& node, const Rect& bounds, double alpha);
    void paintContent(const Json& node, const Rect& bounds, const Colour& tint);
    void paintBackdrop(const Json& node, const Rect& bounds);
    void paintLabel(const Json& node, const Rect& bounds);
    void paintButton(const Json& node, const Rect& bounds, const Colour& tint);
    void paintSlider(const Json& node, const Rect& bounds, const Colour& tint);
    void paintChevron(const Json& node, const Rect& bounds, const Colour& tint);
    bool paintToggle(const Json& node, const Rect& bounds);
    void paintSwitch(const Json& node, const Rect& bounds);
    void paintImage(const Image& image, const Rect& box, std::optional<Colour> templateTint);
    const Image* image(const std::string& devicePath);
    PixelBox pixelsAround(const Rect& box, int margin) const;
    Surface whatIsBehind(const PixelBox& box, int shrink);

    cairo_t* cairo_;
    cairo_surface_t* screen_;
    const ScreenState& state_;
    // The alpha of each group being drawn into, outermost first; a backdrop blurs the screen with
    // the innermost group laid over it.
    std::vector<double> groupAlphas_;
    std::map<std::string, std::optional<Image>> images_;
};

} // namespace sim::paint
