// The picture under the windows: the wallpaper with the app icons or the lock screen, and the
// status bar over it.

#include "sim/painter/painter.h"
#include "sim/painter/text_painting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace sim::paint {
namespace {

constexpr double statusBarHeight = 20;

// What lies under all else on a screen, the wallpaper with the app icons unless the lock screen is
// up, is the same in picture after picture, and drawing it takes longer than all the rest of a
// home screen (pixman works the wallpaper's gradient out pixel by pixel). It is drawn once into
// pixels of the screen's size and kept for the next picture with the same background: the last
// one's only, freed at exit.
//
// What the background is drawn from, all of it: paintWallpaper() and paintIcons() read nothing
// else, and whatever more they come to read must join it here.
struct BackgroundKey {
    cairo_matrix_t matrix{}; // from the interface's points to the screen's pixels
    int pixelWidth = 0, pixelHeight = 0;
    double width = 0, height = 0; // the interface's, in points
    bool icons = false;
    std::vector<std::string> apps, dock;

    bool operator==(const BackgroundKey& other) const {
        const cairo_matrix_t& m = matrix;
        const cairo_matrix_t& o = other.matrix;
        return m.xx == o.xx && m.yx == o.yx && m.xy == o.xy && m.yy == o.yy && m.x0 == o.x0 &&
               m.y0 == o.y0 && pixelWidth == other.pixelWidth && pixelHeight == other.pixelHeight &&
               width == other.width && height == other.height && icons == other.icons &&
               apps == other.apps && dock == other.dock;
    }
};

struct KeptBackground {
    BackgroundKey key;
    Surface pixels{nullptr, &cairo_surface_destroy};
    bool opaque = false; // every pixel
};

bool everyPixelOpaque(cairo_surface_t* surface) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int width = cairo_image_surface_get_width(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        // A row at once, without a branch for each pixel, which the compiler vectorizes.
        std::uint32_t all = 0xFFFFFFFF;
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, 4);
            all &= pixel;
        }
        if ((all >> 24) != 0xFF) return false;
    }
    return true;
}

std::mutex keptBackgroundMutex;
KeptBackground keptBackground;

} // namespace

void Painter::paintHomeScreen() {
    bool icons = !state_.lockScreen.shown;
    if (!paintKeptBackground(icons)) {
        paintWallpaper();
        if (icons) paintIcons();
    }
    if (state_.lockScreen.shown) paintLockScreen();
}

// Laid pixel for pixel, the kept pixels are those drawing the background here would give when it
// is drawn first onto the screen's own surface, as a screen picture draws it. Inside a group there
// are none, nor when the background cannot be drawn apart.
Surface Painter::keptBackgroundPixels(bool icons, bool& opaque) {
    Surface pixels(nullptr, &cairo_surface_destroy);
    if (cairo_get_group_target(cairo_) != screen_) return pixels;
    BackgroundKey key;
    cairo_get_matrix(cairo_, &key.matrix);
    key.pixelWidth = cairo_image_surface_get_width(screen_);
    key.pixelHeight = cairo_image_surface_get_height(screen_);
    key.width = state_.width;
    key.height = state_.height;
    key.icons = icons;
    if (icons) {
        key.apps = state_.homeScreen.apps;
        key.dock = state_.homeScreen.dock;
    }
    std::lock_guard lock(keptBackgroundMutex);
    KeptBackground& kept = keptBackground;
    if (!kept.pixels || !(kept.key == key)) {
        // The pixels of another background of the size are drawn over when no picture holds
        // them, rather than fresh pages taken for new ones.
        Surface drawn(nullptr, &cairo_surface_destroy);
        if (kept.pixels && cairo_surface_get_reference_count(kept.pixels.get()) == 1 &&
            kept.key.pixelWidth == key.pixelWidth && kept.key.pixelHeight == key.pixelHeight) {
            drawn = std::move(kept.pixels);
            clearSurface(drawn.get());
        } else {
            drawn = makeSurface(key.pixelWidth, key.pixelHeight);
        }
        cairo_t* cairo = cairo_create(drawn.get());
        cairo_set_matrix(cairo, &key.matrix);
        Painter background(cairo, drawn.get(), state_);
        background.paintWallpaper();
        if (icons) background.paintIcons();
        cairo_status_t status = cairo_status(cairo);
        cairo_destroy(cairo);
        if (status != CAIRO_STATUS_SUCCESS) return pixels;
        cairo_surface_flush(drawn.get());
        bool everyPixel = everyPixelOpaque(drawn.get());
        kept = {std::move(key), std::move(drawn), everyPixel};
    }
    opaque = kept.opaque;
    pixels.reset(cairo_surface_reference(kept.pixels.get()));
    return pixels;
}

bool Painter::paintKeptBackground(bool icons) {
    bool opaque = false;
    Surface pixels = keptBackgroundPixels(icons, opaque);
    if (!pixels) return false;
    cairo_save(cairo_);
    cairo_identity_matrix(cairo_);
    cairo_set_source_surface(cairo_, pixels.get(), 0, 0);
    cairo_paint(cairo_);
    cairo_restore(cairo_);
    return true;
}

bool Painter::backgroundHidesTheSurface() {
    bool opaque = false;
    return keptBackgroundPixels(!state_.lockScreen.shown, opaque) && opaque;
}

void Painter::paintLockScreen() {
    const LockScreenState& lock = state_.lockScreen;
    TextStyle clock{80, false, white, 1, PANGO_ALIGN_CENTER};
    clock.light = true;
    paintText(cairo_, lock.time, clock, {0, 40, state_.width, 100});
    TextStyle words{18, false, white, 1, PANGO_ALIGN_CENTER};
    paintText(cairo_, lock.date, words, {0, 135, state_.width, 24});
    words.size = 22;
    words.light = true;
    // Placed from the bottom edge, unlike the clock and date, so it keeps its distance from that
    // edge at any height: on a screen 667 points high the box starts at 577.
    paintText(cairo_, lock.unlockHint, words, {0, state_.height - 90, state_.width, 30});
}

// The padlock that takes the clock's place in the bar of the lock screen.
void Painter::paintPadlock(double centreX) {
    setColour(cairo_, white);
    roundedRectangle(cairo_, {centreX - 4.5, 9, 9, 7}, 1.2);
    cairo_fill(cairo_);
    cairo_set_line_width(cairo_, 1.5);
    // With y growing downwards, the angles from π to 2π run over the top, from the left end
    // through y = 5.5 to the right end. The next line therefore continues from the right end,
    // while the left leg needs its own move, or a stroke would cross the shackle. Both legs stop
    // at 9.5, half a point inside the body.
    cairo_arc(cairo_, centreX, 8.5, 3, M_PI, 2 * M_PI);
    cairo_line_to(cairo_, centreX + 3, 9.5);
    cairo_move_to(cairo_, centreX - 3, 9.5);
    cairo_line_to(cairo_, centreX - 3, 8.5);
    cairo_stroke(cairo_);
}

void Painter::paintWallpaper() {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, state_.width, state_.height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.16, 0.33, 0.62);
    cairo_pattern_add_color_stop_rgb(gradient, 0.55, 0.36, 0.27, 0.6);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.85, 0.45, 0.42);
    // The context takes its own reference to the gradient, which is why this function can drop its
    // own once the paint is done.
    cairo_set_source(cairo_, gradient);
    cairo_paint(cairo_);
    cairo_pattern_destroy(gradient);
}

void Painter::paintIcons() {
    const std::vector<std::string>& names = state_.homeScreen.apps;
    const std::vector<std::string>& dock = state_.homeScreen.dock;
    // Picked by position and not by name, starting over after twelve: the thirteenth app has the
    // first colour again.
    static const Colour hues[] = {
        {0.30, 0.85, 0.39, 1}, {1, 0.23, 0.19, 1},    {1, 0.8, 0, 1},        {0.56, 0.56, 0.58, 1},
        {0.2, 0.67, 0.86, 1},  {0.1, 0.1, 0.1, 1},    {0.35, 0.78, 0.98, 1}, {0.2, 0.2, 0.3, 1},
        {1, 0.92, 0.5, 1},     {0.95, 0.95, 0.95, 1}, {0.15, 0.15, 0.15, 1}, {1, 0.58, 0, 1},
    };
    // A landscape screen has more columns and shorter rows.
    const bool landscape = state_.width > state_.height;
    const double icon = 60, columns = landscape ? 6 : 4;
    // The same gap stands before, between and after the columns. A width of 375 with four columns
    // gives (375 - 240) / 5 = 27.
    double gap = (state_.width - columns * icon) / (columns + 1);
    double dockHeight = 96, rowHeight = landscape ? 80 : 88;
    // Only whole rows that fit between the bar and the dock, with 30 points kept free. A height of
    // 667 gives 521 / 88, so 5 rows; a landscape height of 375 gives 229 / 80, so 2. A screen too
    // low for one row gets none.
    int rows = static_cast<int>((state_.height - statusBarHeight - dockHeight - 30) / rowHeight);
    TextStyle label{11, false, white, 1, PANGO_ALIGN_CENTER};
    auto paintIcon = [&](double x, double y, std::size_t index, const std::string& name) {
        const Colour& hue = hues[index % std::size(hues)];
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, y, 0, y + icon);
        // The top is a little lighter than the hue, capped at 1 because a channel of 0.95 would
        // otherwise go past full intensity.
        cairo_pattern_add_color_stop_rgba(shade, 0, std::min(1.0, hue.red + 0.12),
                                          std::min(1.0, hue.green + 0.12),
                                          std::min(1.0, hue.blue + 0.12), 1);
        cairo_pattern_add_color_stop_rgba(shade, 1, hue.red, hue.green, hue.blue, 1);
        roundedRectangle(cairo_, {x, y, icon, icon}, 13.5);
        cairo_set_source(cairo_, shade);
        cairo_fill(cairo_);
        cairo_pattern_destroy(shade);
        // The label reaches half a gap past the icon on each side, so its box is as wide as the
        // distance from one column to the next and neighbouring boxes meet without overlapping.
        paintText(cairo_, name, label, {x - gap / 2, y + icon + 2, icon + gap, 14});
    };
    // Runs on across the rows and also ends the inner loop when the names run out. Apps beyond
    // rows times columns are not drawn, such as the 21st on a grid of 5 by 4.
    std::size_t index = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns && index < names.size(); ++column, ++index)
            paintIcon(gap + column * (icon + gap), statusBarHeight + 8 + row * rowHeight, index,
                      names[index]);
    double dockTop = state_.height - dockHeight;
    cairo_rectangle(cairo_, 0, dockTop, state_.width, dockHeight);
    setColour(cairo_, {1, 1, 1, 0.3});
    cairo_fill(cairo_);
    // Converted before the subtraction below, since an unsigned size of 0 minus 1 would wrap round
    // to a huge number.
    auto docked = static_cast<double>(dock.size());
    // Centres the docked icons with the grid's own gap. Four of them on a width of 375 start at
    // (375 - 240 - 81) / 2 = 27, right under the four columns.
    double dockLeft = (state_.width - docked * icon - (docked - 1) * gap) / 2;
    for (std::size_t i = 0; i < dock.size(); ++i)
        paintIcon(dockLeft + static_cast<double>(i) * (icon + gap), dockTop + 10, i + 5, dock[i]);
}

void Painter::paintStatusBar() {
    if (!state_.statusBar.shown) return;
    const Colour& ink = statusBarInk();
    TextStyle bar{12, false, ink, 1, PANGO_ALIGN_LEFT};
    // In Airplane Mode the airplane takes the place of the signal and the carrier.
    double signalEnd = 5 + 15;
    if (!state_.statusBar.airplaneMode) {
        for (int dot = 0; dot < 5; ++dot) {
            cairo_arc(cairo_, 9 + dot * 6.5, statusBarHeight / 2, 2.75, 0, 2 * M_PI);
            setColour(cairo_, ink);
            cairo_fill(cairo_);
        }
        paintText(cairo_, state_.statusBar.carrier, bar, {42, 0, 80, statusBarHeight});
        signalEnd = 42 + textWidth(cairo_, state_.statusBar.carrier, bar, 80);
    }
    bar.bold = true;
    bar.alignment = PANGO_ALIGN_CENTER;
    if (state_.lockScreen.shown)
        paintPadlock(state_.width / 2);
    else
        paintText(cairo_, state_.statusBar.time, bar, {0, 0, state_.width, statusBarHeight});
    paintStatusGlyphs(signalEnd, paintStatusBattery(state_.width - 6));
}

namespace {

// The bar's glyphs, each drawn in the current colour around its own centre, about 12 points high.

void paintAirplaneGlyph(cairo_t* cairo) {
    static const double outline[][2] = {
        {0, -11},  {1.6, -9},  {1.6, -3},   {10, 2},  {10, 4},      {1.6, 1},
        {1.6, 7},  {4.5, 9.2}, {4.5, 10.8}, {0, 9.5}, {-4.5, 10.8}, {-4.5, 9.2},
        {-1.6, 7}, {-1.6, 1},  {-10, 4},    {-10, 2}, {-1.6, -3},   {-1.6, -9},
    };
    cairo_save(cairo);
    cairo_rotate(cairo, M_PI / 2);
    cairo_scale(cairo, 0.6, 0.6);
    cairo_move_to(cairo, outline[0][0], outline[0][1]);
    for (const auto& point : outline)
        cairo_line_to(cairo, point[0], point[1]);
    cairo_close_path(cairo);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

// Three bands of a fan opening upwards from its point at the bottom.
void paintWifiGlyph(cairo_t* cairo) {
    const double bottom = 5.5, start = -3 * M_PI / 4, end = -M_PI / 4;
    cairo_move_to(cairo, 0, bottom);
    cairo_arc(cairo, 0, bottom, 3.2, start, end);
    cairo_close_path(cairo);
    for (auto [inner, outer] : {std::pair{4.6, 7.4}, std::pair{8.8, 11.6}}) {
        cairo_new_sub_path(cairo);
        cairo_arc(cairo, 0, bottom, outer, start, end);
        cairo_arc_negative(cairo, 0, bottom, inner, end, start);
        cairo_close_path(cairo);
    }
    cairo_fill(cairo);
}

void paintBluetoothGlyph(cairo_t* cairo) {
    cairo_save(cairo);
    cairo_scale(cairo, 0.55, 0.55);
    cairo_move_to(cairo, -5, -5);
    cairo_line_to(cairo, 5, 5);
    cairo_line_to(cairo, 0, 10);
    cairo_line_to(cairo, 0, -10);
    cairo_line_to(cairo, 5, -5);
    cairo_line_to(cairo, -5, 5);
    cairo_restore(cairo);
    cairo_set_line_width(cairo, 1.2);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cairo);
}

// A disc with a disc taken out of it.
void paintMoonGlyph(cairo_t* cairo) {
    cairo_pattern_t* ink = cairo_pattern_reference(cairo_get_source(cairo));
    cairo_push_group(cairo);
    cairo_arc(cairo, 0, 0, 5, 0, 2 * M_PI);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_fill(cairo);
    cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cairo, 3, -2.5, 4.3, 0, 2 * M_PI);
    cairo_fill(cairo);
    cairo_pattern_t* crescent = cairo_pop_group(cairo);
    cairo_set_source(cairo, ink);
    cairo_mask(cairo, crescent);
    cairo_pattern_destroy(crescent);
    cairo_pattern_destroy(ink);
}

// A padlock inside an arrow that turns about it.
void paintRotationLockGlyph(cairo_t* cairo) {
    cairo_save(cairo);
    cairo_rectangle(cairo, -2.5, -0.5, 5, 3.8);
    cairo_fill(cairo);
    cairo_set_line_width(cairo, 1);
    cairo_arc(cairo, 0, -0.7, 1.6, M_PI, 2 * M_PI);
    cairo_stroke(cairo);
    double start = -M_PI / 2 + 0.5, end = start + 2 * M_PI - 1.0;
    cairo_set_line_width(cairo, 1.2);
    cairo_arc(cairo, 0, 0, 5.8, start, end);
    cairo_stroke(cairo);
    double tipX = 5.8 * std::cos(end), tipY = 5.8 * std::sin(end);
    cairo_move_to(cairo, tipX + 2.2, tipY - 0.3);
    cairo_line_to(cairo, tipX, tipY);
    cairo_line_to(cairo, tipX + 0.6, tipY + 2.2);
    cairo_stroke(cairo);
    cairo_restore(cairo);
}

struct StatusGlyph {
    bool shown;
    double width;
    void (*paint)(cairo_t*);
};

} // namespace

void Painter::paintStatusGlyphs(double left, double right) {
    const StatusBarState& bar = state_.statusBar;
    setColour(cairo_, statusBarInk());
    auto place = [&](double x, const StatusGlyph& glyph) {
        cairo_save(cairo_);
        cairo_translate(cairo_, x + glyph.width / 2, statusBarHeight / 2);
        glyph.paint(cairo_);
        cairo_restore(cairo_);
    };
    if (bar.airplaneMode) place(5, {true, 15, &paintAirplaneGlyph});
    if (bar.wifi) place(left + 5, {true, 16, &paintWifiGlyph});
    // From the battery leftwards: Bluetooth, the rotation lock, the moon.
    const StatusGlyph beside[] = {{bar.bluetooth, 8, &paintBluetoothGlyph},
                                  {bar.rotationLock, 13, &paintRotationLockGlyph},
                                  {bar.doNotDisturb, 10, &paintMoonGlyph}};
    double x = right;
    for (const StatusGlyph& glyph : beside)
        if (glyph.shown) {
            x -= 5 + glyph.width;
            place(x, glyph);
        }
}

const Colour& Painter::statusBarInk() const {
    // Static, because the function returns a reference that must outlive the call.
    static constexpr Colour black{0, 0, 0, 1};
    return state_.statusBar.darkContent ? black : white;
}

// The battery at the bar's right end: its level in words, its outline filled to the level, and
// a bolt while charging.
double Painter::paintStatusBattery(double right) {
    const StatusBarState& bar = state_.statusBar;
    const Colour& ink = statusBarInk();
    double level = std::clamp(bar.batteryLevel, 0, 100) / 100.0;
    Rect body{right - 27, 6.5, 24, 10.5};
    roundedRectangle(cairo_, body, 2.5);
    setColour(cairo_, ink);
    cairo_set_line_width(cairo_, 1);
    cairo_stroke(cairo_);
    cairo_rectangle(cairo_, body.x + body.width + 0.5, body.y + 3.25, 1.5, 4);
    cairo_fill(cairo_);
    Colour fill = bar.lowPowerMode         ? Colour{1, 0.8, 0, 1}
                  : bar.charging           ? Colour{0.3, 0.85, 0.39, 1}
                  : bar.batteryLevel <= 20 ? Colour{1, 0.23, 0.19, 1}
                                           : ink;
    setColour(cairo_, fill);
    roundedRectangle(cairo_,
                     {body.x + 1.5, body.y + 1.5, (body.width - 3) * level, body.height - 3}, 1);
    cairo_fill(cairo_);
    double textRight = body.x - 3;
    if (bar.charging) {
        static const double bolt[][2] = {{4, 0}, {0, 6}, {2.8, 6}, {2, 11}, {6, 4.5}, {3.2, 4.5}};
        cairo_move_to(cairo_, body.x - 8 + bolt[0][0], 6 + bolt[0][1]);
        for (const auto& point : bolt)
            cairo_line_to(cairo_, body.x - 8 + point[0], 6 + point[1]);
        cairo_close_path(cairo_);
        setColour(cairo_, ink);
        cairo_fill(cairo_);
        textRight -= 9;
    }
    TextStyle words{12, false, ink, 1, PANGO_ALIGN_RIGHT};
    std::string percent = std::to_string(bar.batteryLevel) + "%";
    paintText(cairo_, percent, words, {textRight - 50, 0, 50, statusBarHeight});
    return textRight - textWidth(cairo_, percent, words, 50);
}

} // namespace sim::paint
