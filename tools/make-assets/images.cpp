/*
 * Draws the icons with cairo, in points, and hands them out as tables of Picture whose draw
 * functions run later, when given a context. The helpers paint through that context's state: some
 * set their own colour, while others use the source, scale or origin their caller left, so the
 * order of calls matters. settingsIcon and markOf return work to be done later, wrapping a glyph
 * in the setup it needs. Each table is a static built on the first call and returned by reference.
 */
#include "images.h"

#include "template_bundles.h"

#include <cmath>

namespace assets {
namespace {

const Rgba templateInk{0, 0, 0, 1};
const Rgba outlineGrey{0.5, 0.5, 0.5, 1};
const Rgba lowRed{1, 0.23, 0.19, 1};

// A horizontal battery whose body spans `width` points from (x, y), filled to `level` (0 to 1).
void drawBattery(cairo_t* cairo, double x, double y, double width, double height, double level,
                 const Rgba& outline, const Rgba& fill) {
    // All details are sized from the height: at the battery icon's 12 points the line is 1.5. The
    // stroke is centred on the body's edge, so half of it, 0.75, falls outside the given box.
    double line = height / 8;
    setColour(cairo, outline);
    cairo_set_line_width(cairo, line);
    roundedRectangle(cairo, x, y, width, height, height / 4);
    cairo_stroke(cairo);
    // The cap starts at the stroke's outer edge. For the battery icon that is 2.5 + 23 + 0.75 =
    // 26.25, and its 2.4 points end at 28.65, inside the 30-point picture.
    roundedRectangle(cairo, x + width + line / 2, y + height * 0.3, line * 1.6, height * 0.4,
                     line * 0.6);
    cairo_fill(cairo);
    // One and a half lines clear the stroke's inner half and leave a gap of one line. With width
    // 23 and level 0.2 the charge is (23 - 4.5) * 0.2 = 3.7 points wide.
    double inset = line * 1.5;
    setColour(cairo, fill);
    roundedRectangle(cairo, x + inset, y + inset, (width - 2 * inset) * level, height - 2 * inset,
                     line / 2);
    cairo_fill(cairo);
}

void drawBatteryIcon(cairo_t* cairo) {
    drawBattery(cairo, 2.5, 9, 23, 12, 0.2, outlineGrey, lowRed);
}

void drawBolt(cairo_t* cairo) {
    static const double points[][2] = {{12.5, 1.5}, {4, 11.5}, {9.5, 11.5}, {7.5, 18.5},
                                       {16, 8},     {10.5, 8}, {12.5, 1.5}};
    // The loop starts at this same point again, which only adds a segment of no length.
    cairo_move_to(cairo, points[0][0], points[0][1]);
    for (const auto& point : points)
        cairo_line_to(cairo, point[0], point[1]);
    cairo_close_path(cairo);
    setColour(cairo, templateInk);
    cairo_fill(cairo);
}

// A sun at the centre of a 20-point box: a disc and eight rays.
void drawSun(cairo_t* cairo, double disc, double rayFrom, double rayTo, double rayWidth,
             const Rgba& ink = templateInk) {
    setColour(cairo, ink);
    cairo_arc(cairo, 10, 10, disc, 0, 2 * M_PI);
    cairo_fill(cairo);
    cairo_set_line_width(cairo, rayWidth);
    // Round caps add half the ray's width at both ends: highBright's rays reach 8.8 + 0.9 = 9.7,
    // just inside the box's 10.
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    for (int ray = 0; ray < 8; ++ray) {
        double angle = ray * M_PI / 4;
        cairo_move_to(cairo, 10 + rayFrom * std::cos(angle), 10 + rayFrom * std::sin(angle));
        cairo_line_to(cairo, 10 + rayTo * std::cos(angle), 10 + rayTo * std::sin(angle));
    }
    cairo_stroke(cairo);
}

void drawBannerIcon(cairo_t* cairo) {
    cairo_pattern_t* green = cairo_pattern_create_linear(0, 0, 0, 20);
    cairo_pattern_add_color_stop_rgb(green, 0, 0.36, 0.86, 0.42);
    cairo_pattern_add_color_stop_rgb(green, 1, 0.16, 0.68, 0.27);
    roundedRectangle(cairo, 0, 0, 20, 20, 4.5);
    cairo_set_source(cairo, green);
    cairo_fill(cairo);
    // The context holds its own reference to its source, so this one can be given up.
    cairo_pattern_destroy(green);
    const Rgba white{1, 1, 1, 1};
    drawBattery(cairo, 3.5, 6.5, 11.5, 7, 0.6, white, white);
}

// The platform's own section icons: a grey gear for Settings, a red bell for any other section.
void drawSquircle(cairo_t* cairo, const Rgba& top, const Rgba& bottom) {
    // These stops take no alpha, so the square is opaque whatever alpha the colours carry.
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, 20);
    cairo_pattern_add_color_stop_rgb(fill, 0, top.red, top.green, top.blue);
    cairo_pattern_add_color_stop_rgb(fill, 1, bottom.red, bottom.green, bottom.blue);
    roundedRectangle(cairo, 0, 0, 20, 20, 4.5);
    cairo_set_source(cairo, fill);
    cairo_fill(cairo);
    cairo_pattern_destroy(fill);
}

// A gear in the current colour about the middle of a 20-point icon, its teeth reaching `reach`.
void drawGear(cairo_t* cairo, double reach) {
    // Paints in the source its caller set. The teeth start at 4.5, beneath the ring that covers
    // 4.1 to 5.9, so no gap shows between them.
    cairo_set_line_width(cairo, 1.8);
    for (int tooth = 0; tooth < 8; ++tooth) {
        double angle = tooth * M_PI / 4;
        cairo_move_to(cairo, 10 + 4.5 * std::cos(angle), 10 + 4.5 * std::sin(angle));
        cairo_line_to(cairo, 10 + reach * std::cos(angle), 10 + reach * std::sin(angle));
    }
    cairo_stroke(cairo);
    cairo_arc(cairo, 10, 10, 5, 0, 2 * M_PI);
    cairo_stroke(cairo);
    cairo_arc(cairo, 10, 10, 1.6, 0, 2 * M_PI);
    cairo_fill(cairo);
}

void drawSettingsIcon(cairo_t* cairo) {
    drawSquircle(cairo, {0.62, 0.63, 0.66}, {0.45, 0.46, 0.49});
    const Rgba white{1, 1, 1, 1};
    // drawSquircle leaves its gradient as the source, so the gear would vanish into it without
    // this.
    setColour(cairo, white);
    drawGear(cairo, 7);
}

void drawGenericIcon(cairo_t* cairo) {
    drawSquircle(cairo, {1, 0.35, 0.32}, {0.9, 0.18, 0.16});
    setColour(cairo, {1, 1, 1, 1});
    cairo_move_to(cairo, 5, 14);
    cairo_curve_to(cairo, 6.5, 12, 6, 5, 10, 5);
    cairo_curve_to(cairo, 14, 5, 13.5, 12, 15, 14);
    cairo_close_path(cairo);
    cairo_fill(cairo);
    // The clapper spans 13.4 to 16.6 and so shows below the bell's base at 14.
    cairo_arc(cairo, 10, 15, 1.6, 0, 2 * M_PI);
    cairo_fill(cairo);
}

// Orlet's row in Settings: the banner's green battery at the size of a settings icon.
void drawPaneIcon(cairo_t* cairo) {
    // A factor of 1.45 makes the 20-point banner fill 29 points. Its corner radius becomes 6.525,
    // close to the 6.5 of settingsIcon.
    cairo_scale(cairo, 29.0 / 20, 29.0 / 20);
    drawBannerIcon(cairo);
}

const Rgba white{1, 1, 1, 1};

// A Settings row's icon: a rounded square of its colour, its glyph drawn in white by `glyph` in a
// box of 20 points at its centre.
Picture settingsIcon(const char* name, Rgba colour, std::function<void(cairo_t*)> glyph) {
    // Both are captured by value because the closure outlives this call.
    return {name, 29, 29, [colour, glyph](cairo_t* cairo) {
                setColour(cairo, colour);
                roundedRectangle(cairo, 0, 0, 29, 29, 6.5);
                cairo_fill(cairo);
                // (29 - 20) / 2 centres the glyph's box.
                cairo_translate(cairo, 4.5, 4.5);
                setColour(cairo, white);
                glyph(cairo);
            }};
}

// A switch's own mark, as its toggles show it.
std::function<void(cairo_t*)> markOf(const char* name) {
    return [mark = switchMark(name)](cairo_t* cairo) {
        // Moving before scaling puts the mark's origin at (10, 10); the other way round it would
        // land at (7.5, 7.5).
        cairo_translate(cairo, 10, 10);
        cairo_scale(cairo, 0.75, 0.75);
        mark(cairo);
    };
}

// Control Center: two switches' tracks with their knobs.
void drawControlCentreGlyph(cairo_t* cairo) {
    cairo_set_line_width(cairo, 2);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    // Each pair is a track's y and then its knob's x: left on the upper track, right on the lower.
    for (auto [y, knob] : {std::pair{6.5, 6.5}, std::pair{13.5, 13.5}}) {
        cairo_move_to(cairo, 3, y);
        cairo_line_to(cairo, 17, y);
        cairo_stroke(cairo);
        cairo_arc(cairo, knob, y, 2.6, 0, 2 * M_PI);
        cairo_fill(cairo);
    }
}

} // namespace

const std::vector<Picture>& settingsImages() {
    static const std::vector<Picture> images = {
        settingsIcon("AirplaneMode", {1, 0.58, 0}, markOf("airplane-mode")),
        settingsIcon("WiFi", {0, 0.48, 1}, markOf("wifi")),
        settingsIcon("Bluetooth", {0, 0.48, 1}, markOf("bluetooth")),
        settingsIcon("Notifications", {1, 0.23, 0.19},
                     [](cairo_t* cairo) {
                         cairo_move_to(cairo, 5, 14);
                         cairo_curve_to(cairo, 6.5, 12, 6, 5, 10, 5);
                         cairo_curve_to(cairo, 14, 5, 13.5, 12, 15, 14);
                         cairo_close_path(cairo);
                         cairo_fill(cairo);
                         cairo_arc(cairo, 10, 15, 1.6, 0, 2 * M_PI);
                         cairo_fill(cairo);
                     }),
        settingsIcon("ControlCenter", {0.56, 0.56, 0.58}, &drawControlCentreGlyph),
        settingsIcon("DoNotDisturb", {0.35, 0.34, 0.84}, markOf("do-not-disturb")),
        settingsIcon("General", {0.56, 0.56, 0.58}, [](cairo_t* cairo) { drawGear(cairo, 8); }),
        settingsIcon("Display", {0, 0.48, 1},
                     [](cairo_t* cairo) { drawSun(cairo, 3.6, 5.8, 8.6, 1.8, white); }),
        settingsIcon("Battery", {0.3, 0.85, 0.39},
                     [](cairo_t* cairo) { drawBattery(cairo, 2.5, 6, 14, 8, 1, white, white); }),
    };
    return images;
}

const std::vector<Picture>& paneImages() {
    static const std::vector<Picture> images = {
        {"OrletPrefs", 29, 29, &drawPaneIcon},
    };
    return images;
}

const std::vector<Picture>& systemImages() {
    // The slash in the names places these files in a SectionIcons folder below the one given to
    // writePicture.
    static const std::vector<Picture> images = {
        {"SectionIcons/com.apple.Preferences", 20, 20, &drawSettingsIcon},
        {"SectionIcons/Generic", 20, 20, &drawGenericIcon},
    };
    return images;
}

const std::vector<Picture>& orletImages() {
    static const std::vector<Picture> images = {
        {"battery", 30, 30, &drawBatteryIcon},
        {"bolt", 20, 20, &drawBolt},
        {"lowBright", 20, 20, [](cairo_t* cairo) { drawSun(cairo, 2.5, 4.8, 6, 1.4); }},
        {"highBright", 20, 20, [](cairo_t* cairo) { drawSun(cairo, 3.8, 6, 8.8, 1.8); }},
        {"batteryBanner", 20, 20, &drawBannerIcon},
    };
    return images;
}

} // namespace assets
