// The picture under the windows: the wallpaper with the app icons or the lock screen, and the
// status bar over it.

#include "sim/painter/painter.h"
#include "sim/painter/text_painting.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace sim::paint {
namespace {

constexpr double statusBarHeight = 20;

} // namespace

// The wallpaper has to come first because it paints over everything already there; just one of the
// lock screen and the icons then goes on top. The bar is drawn by a separate call to
// paintStatusBar, so that windows can be painted in between.
void Painter::paintHomeScreen() {
    paintWallpaper();
    if (state_.lockScreen.shown)
        paintLockScreen();
    else
        paintIcons();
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
    for (int dot = 0; dot < 5; ++dot) {
        cairo_arc(cairo_, 9 + dot * 6.5, statusBarHeight / 2, 2.75, 0, 2 * M_PI);
        setColour(cairo_, ink);
        cairo_fill(cairo_);
    }
    paintText(cairo_, state_.statusBar.carrier, bar, {42, 0, 80, statusBarHeight});
    bar.bold = true;
    bar.alignment = PANGO_ALIGN_CENTER;
    if (state_.lockScreen.shown)
        paintPadlock(state_.width / 2);
    else
        paintText(cairo_, state_.statusBar.time, bar, {0, 0, state_.width, statusBarHeight});
    paintStatusBattery(state_.width - 6);
}

const Colour& Painter::statusBarInk() const {
    // Static, because the function returns a reference that must outlive the call.
    static constexpr Colour black{0, 0, 0, 1};
    return state_.statusBar.darkContent ? black : white;
}

// The battery at the bar's right end: its level in words, its outline filled to the level, and
// a bolt while charging.
void Painter::paintStatusBattery(double right) {
    const StatusBarState& bar = state_.statusBar;
    const Colour& ink = statusBarInk();
    double level = std::clamp(bar.batteryLevel, 0, 100) / 100.0;
    // The outline ends 3 points short of `right`, which leaves room for the terminal drawn next,
    // from 2.5 to 1 point short of it.
    Rect body{right - 27, 6.5, 24, 10.5};
    roundedRectangle(cairo_, body, 2.5);
    setColour(cairo_, ink);
    cairo_set_line_width(cairo_, 1);
    cairo_stroke(cairo_);
    cairo_rectangle(cairo_, body.x + body.width + 0.5, body.y + 3.25, 1.5, 4);
    cairo_fill(cairo_);
    // The order decides: low power mode wins over charging, and charging over a low level, so a
    // battery charging at 10% is green and not red.
    Colour fill = bar.lowPowerMode         ? Colour{1, 0.8, 0, 1}
                  : bar.charging           ? Colour{0.3, 0.85, 0.39, 1}
                  : bar.batteryLevel <= 20 ? Colour{1, 0.23, 0.19, 1}
                                           : ink;
    setColour(cairo_, fill);
    // The fill sits 1.5 points inside the outline, so a full level is 21 points wide and a level
    // of 50 is 10.5. At 0 the width and the radius are both zero and nothing shows.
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
        // Moves the percentage left to clear the bolt, which starts 8 points left of the battery.
        textRight -= 9;
    }
    TextStyle words{12, false, ink, 1, PANGO_ALIGN_RIGHT};
    paintText(cairo_, std::to_string(bar.batteryLevel) + "%", words,
              {textRight - 50, 0, 50, statusBarHeight});
}

} // namespace sim::paint
