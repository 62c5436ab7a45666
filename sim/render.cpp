/*
 * Draws a screen state into a cairo surface, from which callers read pixels or write a PNG.
 * currentScreen() gathers clock, battery, lock and window nodes from the frameworks; the
 * ScreenPicture constructor paints them back to front with a Painter; takeScreenshot() chains the
 * two. The painter reads JSON nodes instead of live views, so showPresentation() must first put
 * the current state of animations and controls into them. Drawing is measured in points, which the
 * context scales to pixels, while the backdrop blur works on device pixels.
 */
#include "sim/render.h"

#include "platform/foundation/date.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/plist.h"
#include "platform/frameworks/battery.h"
#include "platform/frameworks/battery_saver.h"
#include "platform/frameworks/flipswitch.h"
#include "platform/frameworks/springboard.h"
#include "platform/uikit/UIKitControl.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISlider.h"
#include "sim/bulletin_screen.h"
#include "sim/host_files.h"
#include "sim/png_file.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <pango/pangocairo.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace sim {
namespace {

using Json = nlohmann::json;

// Pango tries the families in order, so DejaVu Sans steps in where Inter is not installed or lacks
// a character.
constexpr const char* fontFamilies = "Inter,DejaVu Sans";
constexpr double statusBarHeight = 20;

// Components run from 0 to 1 and are not multiplied by alpha, which is how cairo_set_source_rgba
// takes them.
struct Colour {
    double red = 0, green = 0, blue = 0, alpha = 1;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

// Whole device pixels counted from the screen's top-left corner, in contrast to Rect, whose
// numbers mean points under the transform in force.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
};

const Colour white{1, 1, 1, 1};
// UIKit's tint where no view in the chain sets one.
const Colour systemBlue{0, 0.478, 1, 1};

void setColour(cairo_t* cairo, const Colour& colour) {
    cairo_set_source_rgba(cairo, colour.red, colour.green, colour.blue, colour.alpha);
}

void roundedRectangle(cairo_t* cairo, const Rect& box, double radius) {
    // Half the shorter side is the most that two corners can share: a box of 9 by 7 allows 3.5. A
    // box without width gets 0 and takes the plain rectangle, as the battery's fill does at level
    // 0.
    radius = std::clamp(radius, 0.0, std::min(box.width, box.height) / 2);
    if (radius <= 0) {
        cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
        return;
    }
    double right = box.x + box.width, bottom = box.y + box.height;
    // Without a fresh subpath the first arc would be joined by a line to whatever point earlier
    // drawing left behind.
    cairo_new_sub_path(cairo);
    // Angles grow clockwise because y points down, so -90° to 0° is the top-right corner.
    // cairo_arc draws the straight side from the end of the previous arc by itself.
    cairo_arc(cairo, right - radius, box.y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cairo, right - radius, bottom - radius, radius, 0, M_PI / 2);
    cairo_arc(cairo, box.x + radius, bottom - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cairo, box.x + radius, box.y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

// ---- Reading nodes ------------------------------------------------------------------------------

double number(const Json& node, const char* key, double fallback) {
    // A missing key, a null and a value of another type all give the fallback, so a node that
    // lacks keys can still be drawn.
    auto found = node.find(key);
    return found != node.end() && found->is_number() ? found->get<double>() : fallback;
}

// Just a JSON true counts; 1 and "true" read as false.
bool flag(const Json& node, const char* key) {
    auto found = node.find(key);
    return found != node.end() && found->is_boolean() && found->get<bool>();
}

std::string text(const Json& node, const char* key) {
    auto found = node.find(key);
    return found != node.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// All or nothing: a wrong length or a single entry that is not a number gives nullopt, so a caller
// falls back to its whole default and does not mix it with half-read values.
template <std::size_t N>
std::optional<std::array<double, N>> numbers(const Json& node, const char* key) {
    auto found = node.find(key);
    if (found == node.end() || !found->is_array() || found->size() != N) return std::nullopt;
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        if (!(*found)[i].is_number()) return std::nullopt;
        values[i] = (*found)[i].get<double>();
    }
    return values;
}

std::optional<Colour> colour(const Json& node, const char* key) {
    auto parts = numbers<4>(node, key);
    if (!parts) return std::nullopt;
    return Colour{(*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3]};
}

std::optional<Rect> rect(const Json& node, const char* key) {
    auto parts = numbers<4>(node, key);
    if (!parts) return std::nullopt;
    return Rect{(*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3]};
}

// A key holding null counts as absent, unlike with contains(). paintContent() uses both tests,
// because for some kinds the key alone is the mark.
bool has(const Json& node, const char* key) {
    return node.contains(key) && !node.at(key).is_null();
}

// ---- Text ---------------------------------------------------------------------------------------

// The byte offset in UTF-8 `text` of a position counted in UTF-16 units, as attributed ranges
// count; a position past the end answers the end.
std::size_t byteOffsetOfUtf16(const std::string& text, double units) {
    std::size_t byte = 0;
    double counted = 0;
    while (byte < text.size() && counted < units) {
        auto lead = static_cast<unsigned char>(text[byte]);
        // The lead byte tells the length of the sequence. In "é😀b" the é takes 2 bytes and 1 unit
        // and the emoji 4 bytes and 2 units, so position 3 is byte 6. Position 2, inside the
        // emoji's pair, also lands on byte 6, after the character.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Four-byte characters lie beyond U+FFFF and take two units in UTF-16; shorter ones take
        // one.
        counted += length == 4 ? 2 : 1;
        // A sequence cut off by the end of the text must not carry the offset past it.
        byte = std::min(text.size(), byte + length);
    }
    return byte;
}

struct TextStyle {
    double size = 17;
    bool bold = false;
    Colour colour;
    int lines = 1; // 0 for as many as fit
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
    bool light = false;
};

using Layout = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

Layout makeLayout(cairo_t* cairo, const std::string& content, const TextStyle& style, double width,
                  const Json& boldRanges) {
    Layout layout(pango_cairo_create_layout(cairo), &g_object_unref);
    PangoFontDescription* font = pango_font_description_from_string(fontFamilies);
    // An absolute size ignores the font resolution. With the ordinary size setter and Pango's
    // usual 96 dots per inch, 17 would come out about 22.7 high.
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    // Bold wins when both flags are set.
    pango_font_description_set_weight(font, style.bold    ? PANGO_WEIGHT_BOLD
                                            : style.light ? PANGO_WEIGHT_LIGHT
                                                          : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), font);
    // The layout has made its own copy of the description.
    pango_font_description_free(font);
    pango_layout_set_text(layout.get(), content.c_str(), static_cast<int>(content.size()));
    // Pango reads a negative width as no limit, hence the floor at 0.
    pango_layout_set_width(layout.get(), static_cast<int>(std::max(0.0, width) * PANGO_SCALE));
    pango_layout_set_alignment(layout.get(), style.alignment);
    // One line is cut with an ellipsis and does not wrap; 0 wraps with no limit; a larger number
    // wraps and puts the ellipsis on the last line allowed.
    if (style.lines == 1) {
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    } else {
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        if (style.lines > 1) {
            pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
            // A negative height counts lines instead of measuring them: -3 allows three.
            pango_layout_set_height(layout.get(), -style.lines);
        }
    }
    if (boldRanges.is_array() && !boldRanges.empty()) {
        PangoAttrList* attributes = pango_attr_list_new();
        for (const Json& range : boldRanges) {
            if (!range.is_array() || range.size() != 2 || !range[0].is_number() ||
                !range[1].is_number())
                continue;
            double start = range[0].get<double>(), length = range[1].get<double>();
            // Negated so that NaN is skipped too. A skipped range leaves its text in the base
            // weight and the other ranges still apply.
            if (!(start >= 0 && length > 0)) continue;
            PangoAttribute* weight = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
            // Pango wants byte offsets with the end excluded, so start and end are converted
            // separately: the range [0, 1] of "é" becomes bytes 0 to 2.
            weight->start_index = static_cast<guint>(byteOffsetOfUtf16(content, start));
            weight->end_index = static_cast<guint>(byteOffsetOfUtf16(content, start + length));
            // The list now owns the attribute, so only the list is released, once the layout holds
            // its own reference to it.
            pango_attr_list_insert(attributes, weight);
        }
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    return layout;
}

// Sets text in `box`, centred vertically as a label centres it.
void paintText(cairo_t* cairo, const std::string& content, const TextStyle& style, const Rect& box,
               const Json& boldRanges = Json()) {
    if (content.empty() || box.width <= 0) return;
    Layout layout = makeLayout(cairo, content, style, box.width, boldRanges);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    // Extents come in Pango units, PANGO_SCALE of them to a point. Text taller than its box spills
    // evenly over both edges: 30 high in a box of 20 starts 5 above it.
    double height = static_cast<double>(logical.height) / PANGO_SCALE;
    cairo_save(cairo);
    cairo_move_to(cairo, box.x, box.y + (box.height - height) / 2);
    setColour(cairo, style.colour);
    pango_cairo_show_layout(cairo, layout.get());
    cairo_restore(cairo);
}

// ---- Pictures -----------------------------------------------------------------------------------

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface makeSurface(int width, int height) {
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                   &cairo_surface_destroy);
}

// An image file and how many of its pixels make a point.
struct Image {
    Surface surface{nullptr, &cairo_surface_destroy};
    double scale = 1;
    // In points: a surface 120 pixels wide with scale 2 is 60 wide.
    double width() const { return cairo_image_surface_get_width(surface.get()) / scale; }
    double height() const { return cairo_image_surface_get_height(surface.get()) / scale; }
};

std::optional<Image> loadPng(const std::string& path, double scale) {
    // Missing files are ordinary here, since loadImage() probes for names that may not exist.
    if (path.empty() || !std::filesystem::is_regular_file(path)) return std::nullopt;
    Surface surface(cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
    // cairo hands back a surface object even when reading failed, so only the status tells.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return Image{std::move(surface), scale};
}

// The sharpest sibling of an image ("@3x", "@2x") that the screen has the pixels for, as UIKit
// picks it.
std::optional<Image> loadImage(const std::string& hostPath, double screenScale) {
    std::filesystem::path path(hostPath);
    std::string stem = path.stem().string();
    if (stem.find('@') == std::string::npos)
        for (int scale = 3; scale >= 2; --scale) {
            if (screenScale < scale) continue;
            std::filesystem::path sharper =
                path.parent_path() /
                (stem + "@" + std::to_string(scale) + "x" + path.extension().string());
            if (auto image = loadPng(sharper.string(), scale)) return image;
        }
    // The scale comes from the file's own name and not from the screen, because width() and
    // height() need it to turn pixels into points.
    double scale = stem.ends_with("@3x") ? 3 : stem.ends_with("@2x") ? 2 : 1;
    return loadPng(hostPath, scale);
}

// One box-blur pass along a row or column of `length` pixels `step` apart: each channel of each
// pixel becomes the mean of the 2·radius + 1 pixels around it, the edge pixels standing in for
// those beyond the edge.
void blurLine(std::uint32_t* first, std::ptrdiff_t step, int length, int radius,
              std::vector<std::uint32_t>& copy) {
    // The means are written in place, so the window has to read from a copy or it would average
    // pixels already blurred. The caller passes the vector in so that its memory serves one line
    // after another.
    copy.assign(static_cast<std::size_t>(length), 0);
    for (int i = 0; i < length; ++i)
        copy[static_cast<std::size_t>(i)] = first[i * step];
    // The clamp needs a line of at least one pixel; paintBackdrop() skips empty boxes before it
    // blurs.
    auto pixel = [&](int i) {
        return copy[static_cast<std::size_t>(std::clamp(i, 0, length - 1))];
    };
    // The four bytes are treated alike, so their order within the pixel does not matter.
    auto channel = [](std::uint32_t value, int c) {
        return static_cast<int>((value >> (8 * c)) & 0xFF);
    };
    // Running sums make the cost independent of the radius: each step adds the entering pixel and
    // takes off the leaving one. With radius 1, a channel of 10, 20, 60 starts with 10 + 10 + 20 =
    // 40 and gives 13; adding 60 and dropping 10 makes 90 and gives 30; the same again makes 140
    // and gives 46.
    std::array<int, 4> sums{};
    for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 4; ++c)
            sums[static_cast<std::size_t>(c)] += channel(pixel(i), c);
    const int window = 2 * radius + 1;
    for (int i = 0; i < length; ++i) {
        std::uint32_t mean = 0;
        for (int c = 0; c < 4; ++c)
            mean |= static_cast<std::uint32_t>(sums[static_cast<std::size_t>(c)] / window)
                    << (8 * c);
        first[i * step] = mean;
        std::uint32_t leaving = pixel(i - radius), entering = pixel(i + radius + 1);
        for (int c = 0; c < 4; ++c)
            sums[static_cast<std::size_t>(c)] += channel(entering, c) - channel(leaving, c);
    }
}

// Three box blurs each way, which come close to a Gaussian blur. The means of premultiplied
// pixels stay premultiplied.
void blur(cairo_surface_t* surface, int radius) {
    if (radius < 1) return;
    // The pixels are about to be changed behind cairo's back, so pending drawing is flushed first
    // and the surface is marked dirty at the end.
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    // The stride comes in bytes and may include padding. Divided by the 4 bytes of a pixel, it is
    // the step from one row to the next, which a walk down a column needs in place of the width.
    std::ptrdiff_t stride = cairo_image_surface_get_stride(surface) / 4;
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    std::vector<std::uint32_t> copy;
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < height; ++y)
            blurLine(pixels + y * stride, 1, width, radius, copy);
        for (int x = 0; x < width; ++x)
            blurLine(pixels + x, stride, height, radius, copy);
    }
    cairo_surface_mark_dirty(surface);
}

// ---- Painting -----------------------------------------------------------------------------------

// How a private backdrop style looks: how far it blurs and the veil laid over the blur.
struct BackdropLook {
    // In points; paintBackdrop() multiplies it by the screen's scale.
    double blurRadius;
    Colour veil;
};

BackdropLook backdropLook(int style) {
    switch (style) {
    case 2030: // dark
    case 2:
        return {12, {0.11, 0.11, 0.12, 0.74}};
    case 1:
        return {12, {0.05, 0.05, 0.05, 0.5}};
    default:
        return {12, {0.97, 0.97, 0.97, 0.72}}; // 2010 and the other light styles
    }
}

// Paints node trees onto one screen surface. It borrows the context, the surface and the state, so
// all three must outlive it. The context must draw on that same surface, already scaled to points,
// because backdrops read back what has been painted so far. For the same reason the painting calls
// must run from back to front.
class Painter final {
public:
    Painter(cairo_t* cairo, cairo_surface_t* screen, const ScreenState& state)
        : cairo_(cairo), screen_(screen), state_(state) {}

    // The wallpaper with the app icons, or the lock screen.
    void paintHomeScreen();
    void paintStatusBar();
    // The window begins the chain of inherited tints, so a tree in which no view sets one is drawn
    // in system blue.
    void paintWindow(const Json& window) { paintView(window, systemBlue); }

private:
    void paintWallpaper();
    void paintIcons();
    void paintLockScreen();
    void paintPadlock(double centreX);
    void paintStatusBattery(double right);

    void paintView(const Json& node, const Colour& inheritedTint);
    bool placeView(const Json& node, const Rect& frame);
    void paintContent(const Json& node, const Rect& bounds, const Colour& tint);
    void paintBackdrop(const Json& node, const Rect& bounds);
    void paintLabel(const Json& node, const Rect& bounds);
    void paintButton(const Json& node, const Rect& bounds, const Colour& tint);
    void paintSlider(const Json& node, const Rect& bounds, const Colour& tint);
    void paintChevron(const Json& node, const Rect& bounds, const Colour& tint);
    bool paintToggle(const Json& node, const Rect& bounds);
    void paintImage(const Image& image, const Rect& box, std::optional<Colour> templateTint);
    // The pointer leads into images_, whose entries stay in place as the map grows, so it holds
    // for the painter's lifetime. Null means that there is no picture to draw.
    const Image* image(const std::string& devicePath);
    PixelBox pixelsAround(const Rect& box, int margin) const;
    Surface whatIsBehind(const PixelBox& box, int shrink);

    cairo_t* cairo_;
    cairo_surface_t* screen_;
    const ScreenState& state_;
    // The alpha of each group being drawn into, outermost first; a backdrop blurs the screen with
    // the innermost group laid over it.
    std::vector<double> groupAlphas_;
    // Keyed by device path. Failures are kept too, as empty optionals, so a missing file is
    // searched for once per painter.
    std::map<std::string, std::optional<Image>> images_;
};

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
    // Hung from the bottom edge while the clock hangs from the top, so both keep their distance on
    // screens of different heights.
    paintText(cairo_, "slide to unlock", words, {0, state_.height - 90, state_.width, 30});
}

// The padlock that takes the clock's place in the bar of the lock screen.
void Painter::paintPadlock(double centreX) {
    setColour(cairo_, white);
    roundedRectangle(cairo_, {centreX - 4.5, 9, 9, 7}, 1.2);
    cairo_fill(cairo_);
    cairo_set_line_width(cairo_, 1.5);
    // With y pointing down, π to 2π is the upper half circle, drawn from left to right. The legs
    // run down to 9.5, past the body's top edge at 9, so no gap shows between the two.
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
    cairo_set_source(cairo_, gradient);
    cairo_paint(cairo_);
    // The context holds its own reference to the pattern, so this gives up only the local one.
    cairo_pattern_destroy(gradient);
}

void Painter::paintIcons() {
    static const char* const names[] = {
        "Messages", "Calendar",  "Photos", "Camera",   "Weather", "Clock",   "Maps",   "Videos",
        "Notes",    "Reminders", "Stocks", "Books",    "Store",   "Health",  "Wallet", "Settings",
        "Podcasts", "Tips",      "News",   "Contacts", "Files",   "Compass", "Voice",  "Home",
    };
    static const char* const dock[] = {"Phone", "Mail", "Safari", "Music"};
    static const Colour hues[] = {
        {0.30, 0.85, 0.39, 1}, {1, 0.23, 0.19, 1},    {1, 0.8, 0, 1},        {0.56, 0.56, 0.58, 1},
        {0.2, 0.67, 0.86, 1},  {0.1, 0.1, 0.1, 1},    {0.35, 0.78, 0.98, 1}, {0.2, 0.2, 0.3, 1},
        {1, 0.92, 0.5, 1},     {0.95, 0.95, 0.95, 1}, {0.15, 0.15, 0.15, 1}, {1, 0.58, 0, 1},
    };
    const double icon = 60, columns = 4;
    // Four columns leave five equal gaps: (320 - 240) / 5 = 16 on a screen 320 wide.
    double gap = (state_.width - columns * icon) / (columns + 1);
    double dockHeight = 96, rowHeight = 88;
    // Only whole rows count: a height of 568 leaves 422, which is 4.8 rows, so 4 rows show 16 of
    // the names.
    int rows = static_cast<int>((state_.height - statusBarHeight - dockHeight - 30) / rowHeight);
    TextStyle label{11, false, white, 1, PANGO_ALIGN_CENTER};
    auto paintIcon = [&](double x, double y, std::size_t index, const char* name, bool labelled) {
        // There are fewer hues than names, so the colours repeat: icon 12 has the hue of icon 0.
        const Colour& hue = hues[index % std::size(hues)];
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, y, 0, y + icon);
        cairo_pattern_add_color_stop_rgba(shade, 0, std::min(1.0, hue.red + 0.12),
                                          std::min(1.0, hue.green + 0.12),
                                          std::min(1.0, hue.blue + 0.12), 1);
        cairo_pattern_add_color_stop_rgba(shade, 1, hue.red, hue.green, hue.blue, 1);
        roundedRectangle(cairo_, {x, y, icon, icon}, 13.5);
        cairo_set_source(cairo_, shade);
        cairo_fill(cairo_);
        cairo_pattern_destroy(shade);
        // The label reaches half a gap to either side of the icon, so neighbouring labels meet but
        // do not overlap, and a longer name ends in an ellipsis.
        if (labelled) paintText(cairo_, name, label, {x - gap / 2, y + icon + 2, icon + gap, 14});
    };
    std::size_t index = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns && index < std::size(names); ++column, ++index)
            paintIcon(gap + column * (icon + gap), statusBarHeight + 8 + row * rowHeight, index,
                      names[index], true);
    double dockTop = state_.height - dockHeight;
    cairo_rectangle(cairo_, 0, dockTop, state_.width, dockHeight);
    setColour(cairo_, {1, 1, 1, 0.3});
    cairo_fill(cairo_);
    // The 5 only shifts where the dock starts in the table of hues.
    for (std::size_t i = 0; i < std::size(dock); ++i)
        paintIcon(gap + static_cast<double>(i) * (icon + gap), dockTop + 10, i + 5, dock[i], true);
}

void Painter::paintStatusBar() {
    TextStyle bar{12, false, white, 1, PANGO_ALIGN_LEFT};
    for (int dot = 0; dot < 5; ++dot) {
        cairo_arc(cairo_, 9 + dot * 6.5, statusBarHeight / 2, 2.75, 0, 2 * M_PI);
        setColour(cairo_, white);
        cairo_fill(cairo_);
    }
    paintText(cairo_, "Orlet", bar, {42, 0, 80, statusBarHeight});
    bar.bold = true;
    bar.alignment = PANGO_ALIGN_CENTER;
    if (state_.lockScreen.shown)
        paintPadlock(state_.width / 2);
    else
        paintText(cairo_, state_.statusBar.time, bar, {0, 0, state_.width, statusBarHeight});
    paintStatusBattery(state_.width - 6);
}

// The battery at the bar's right end: its level in words, its outline filled to the level, and
// a bolt while charging.
void Painter::paintStatusBattery(double right) {
    const StatusBarState& bar = state_.statusBar;
    // The clamp serves the drawing alone; the words further down print the level as it was given.
    double level = std::clamp(bar.batteryLevel, 0, 100) / 100.0;
    Rect body{right - 27, 6.5, 24, 10.5};
    roundedRectangle(cairo_, body, 2.5);
    setColour(cairo_, white);
    cairo_set_line_width(cairo_, 1);
    cairo_stroke(cairo_);
    cairo_rectangle(cairo_, body.x + body.width + 0.5, body.y + 3.25, 1.5, 4);
    cairo_fill(cairo_);
    // The first match wins, so the yellow of low power hides the green of charging, and either
    // hides the red of a low level.
    Colour fill = bar.lowPowerMode         ? Colour{1, 0.8, 0, 1}
                  : bar.charging           ? Colour{0.3, 0.85, 0.39, 1}
                  : bar.batteryLevel <= 20 ? Colour{1, 0.23, 0.19, 1}
                                           : white;
    setColour(cairo_, fill);
    // The fill lies 1.5 inside the outline, which leaves 21 of the body's 24 points: at level 50
    // it is 10.5 wide.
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
        setColour(cairo_, white);
        cairo_fill(cairo_);
        // The bolt lies between 8 and 2 points left of the body, so the words move from 3 points
        // off the body to 12.
        textRight -= 9;
    }
    TextStyle words{12, false, white, 1, PANGO_ALIGN_RIGHT};
    paintText(cairo_, std::to_string(bar.batteryLevel) + "%", words,
              {textRight - 50, 0, 50, statusBarHeight});
}

// Paints a node and then its children over it, handing the tint down so that a child without one
// takes its parent's. Both ways out after cairo_save() restore the context; otherwise a sibling
// would start from this view's coordinates and clip.
void Painter::paintView(const Json& node, const Colour& inheritedTint) {
    if (!node.is_object() || flag(node, "hidden")) return;
    double alpha = std::clamp(number(node, "alpha", 1), 0.0, 1.0);
    if (alpha < 0.01) return; // what UIKit treats as not there
    Rect frame = rect(node, "frame").value_or(Rect{});
    Rect bounds = rect(node, "bounds").value_or(Rect{0, 0, frame.width, frame.height});
    Colour tint = colour(node, "tint").value_or(inheritedTint);

    cairo_save(cairo_);
    if (!placeView(node, frame)) {
        cairo_restore(cairo_);
        return;
    }
    bool grouped = alpha < 1;
    // A translucent view is drawn with its children into a group that is laid down once. Applying
    // the alpha to each part would let overlapping children show through one another.
    if (grouped) {
        cairo_push_group(cairo_);
        groupAlphas_.push_back(alpha);
    }
    // placeView() has put the origin at the view's top-left corner, so its own drawing starts at
    // 0, 0. The origin of the bounds moves just the children.
    Rect local{0, 0, bounds.width, bounds.height};
    double radius = number(node, "cornerRadius", 0);
    // Set before the background so that it cuts the view's own drawing as well as the children. It
    // ends with the group or the saved state in which it was set.
    if (flag(node, "clips")) {
        roundedRectangle(cairo_, local, radius);
        cairo_clip(cairo_);
    }
    if (auto background = colour(node, "background"); background && background->alpha > 0) {
        roundedRectangle(cairo_, local, radius);
        setColour(cairo_, *background);
        cairo_fill(cairo_);
    }
    paintContent(node, local, tint);

    // Children sit in the bounds' coordinates: a scroll view's offset moves them.
    double originX = bounds.x, originY = bounds.y;
    // The offset may be stated twice, as the origin of the bounds and as "contentOffset", and must
    // be applied once; an origin other than zero takes precedence. An offset of 120 down moves the
    // children up by 120.
    if (auto offset = numbers<2>(node, "contentOffset"); offset && originX == 0 && originY == 0) {
        originX = (*offset)[0];
        originY = (*offset)[1];
    }
    cairo_translate(cairo_, -originX, -originY);
    if (auto children = node.find("children"); children != node.end() && children->is_array())
        for (const Json& child : *children)
            paintView(child, tint);

    if (grouped) {
        // The entries must match the groups that are open, because whatIsBehind() takes the last
        // one as the alpha of the innermost group.
        groupAlphas_.pop_back();
        cairo_pop_group_to_source(cairo_);
        cairo_paint_with_alpha(cairo_, alpha);
    }
    cairo_restore(cairo_);
}

// Moves the origin to the view's top-left corner: its centre, its transform about the centre.
// Answers false for a transform that flattens the view to nothing, which leaves nothing to draw.
bool Painter::placeView(const Json& node, const Rect& frame) {
    // The size comes from the bounds and not from the frame, as the frame of a rotated view is the
    // larger box around it.
    Rect bounds = rect(node, "bounds").value_or(Rect{0, 0, frame.width, frame.height});
    auto center =
        numbers<2>(node, "center")
            .value_or(std::array<double, 2>{frame.x + frame.width / 2, frame.y + frame.height / 2});
    // The order matters: go to the centre, apply the transform, then step back by half the size,
    // so that the view turns and scales about its centre. Without a transform, a view of 100 by 40
    // centred at (160, 100) gets its origin at (110, 80).
    cairo_translate(cairo_, center[0], center[1]);
    if (auto t = numbers<6>(node, "transform")) {
        // The determinant tells how much the transform scales areas. At zero cairo cannot invert
        // the matrix and would put the context into an error state, which would fail the whole
        // picture. The negation sends NaN the same way.
        if (!(std::abs((*t)[0] * (*t)[3] - (*t)[1] * (*t)[2]) > 1e-12)) return false;
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, (*t)[0], (*t)[1], (*t)[2], (*t)[3], (*t)[4], (*t)[5]);
        cairo_transform(cairo_, &matrix);
    }
    cairo_translate(cairo_, -bounds.width / 2, -bounds.height / 2);
    return true;
}

// Tells the kind of view by its keys, and the first match wins, so the order of the tests matters.
// The toggle comes before the button because a toggle node may hold a button's keys too, and it
// falls through to them when no glyph is found. A plain image comes last and is stretched over the
// view's bounds.
void Painter::paintContent(const Json& node, const Rect& bounds, const Colour& tint) {
    if (has(node, "style")) return paintBackdrop(node, bounds);
    if (node.contains("switch") && paintToggle(node, bounds)) return;
    if (has(node, "minimum") && has(node, "maximum")) return paintSlider(node, bounds, tint);
    if (node.contains("state") && node.contains("color")) return paintChevron(node, bounds, tint);
    // contains() is meant here: a button without a title has the key with null in it, and its
    // image still has to be drawn by paintButton().
    if (node.contains("title") || node.contains("titleColor"))
        return paintButton(node, bounds, tint);
    if (node.contains("text")) return paintLabel(node, bounds);
    if (std::string file = text(node, "image"); !file.empty())
        if (const Image* picture = image(file))
            paintImage(*picture, bounds,
                       flag(node, "template") ? std::optional<Colour>(tint) : std::nullopt);
}

// A copy, `shrink` times smaller, of the screen so far under a rectangle of device pixels, with
// the group being drawn laid over it at its alpha.
Surface Painter::whatIsBehind(const PixelBox& box, int shrink) {
    // Rounded up so that a remainder keeps its pixel: a box 10 wide shrunk by 4 makes a copy 3
    // wide.
    Surface copy =
        makeSurface((box.width + shrink - 1) / shrink, (box.height + shrink - 1) / shrink);
    cairo_t* context = cairo_create(copy.get());
    cairo_scale(context, 1.0 / shrink, 1.0 / shrink);
    cairo_set_source_surface(context, screen_, -box.x, -box.y);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_GOOD);
    cairo_paint(context);
    // While a group is open, drawing goes to the group's own surface and has not reached the
    // screen yet, so it is laid over the copy with the alpha it will get when it closes. cairo
    // gives that surface a device offset, so the same coordinates fit both.
    cairo_surface_t* group = cairo_get_group_target(cairo_);
    if (group != screen_ && !groupAlphas_.empty()) {
        cairo_set_source_surface(context, group, -box.x, -box.y);
        cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(context, groupAlphas_.back());
    }
    cairo_destroy(context);
    return copy;
}

// The device pixels around a rectangle of the current coordinates, grown by `margin` and kept on
// the screen.
PixelBox Painter::pixelsAround(const Rect& box, int margin) const {
    // All four corners are mapped because under a rotation any of them can be the outermost.
    double corners[4][2] = {{box.x, box.y},
                            {box.x + box.width, box.y},
                            {box.x, box.y + box.height},
                            {box.x + box.width, box.y + box.height}};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (auto& corner : corners) {
        cairo_user_to_device(cairo_, &corner[0], &corner[1]);
        left = std::min(left, corner[0]);
        top = std::min(top, corner[1]);
        right = std::max(right, corner[0]);
        bottom = std::max(bottom, corner[1]);
    }
    int screenWidth = cairo_image_surface_get_width(screen_);
    int screenHeight = cairo_image_surface_get_height(screen_);
    auto within = [](double value, int limit) {
        return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(limit)));
    };
    // Floor and ceil round outwards, so pixels covered in part are included. Clamping both edges
    // gives an empty box for a view off the screen: on a screen 375 wide, edges at 400 and 500
    // both become 375 and the width is 0.
    int x = within(std::floor(left) - margin, screenWidth);
    int y = within(std::floor(top) - margin, screenHeight);
    return {x, y, within(std::ceil(right) + margin, screenWidth) - x,
            within(std::ceil(bottom) + margin, screenHeight) - y};
}

// The blur is made at a quarter of the screen's pixels: once blurred, the lost detail cannot show.
void Painter::paintBackdrop(const Json& node, const Rect& bounds) {
    constexpr int shrink = 4;
    BackdropLook look = backdropLook(static_cast<int>(number(node, "style", 2010)));
    // Surroundings are copied along with the view so that colours just outside it bleed in at its
    // edges. With radius 12 at scale 2 the margin is 2 · 12 · 2 = 48 pixels.
    int margin = static_cast<int>(std::ceil(2 * look.blurRadius * state_.scale));
    PixelBox pixels = pixelsAround(bounds, margin);
    // A view off the screen has nothing behind it to blur, and surfaces without pixels are not
    // made.
    if (pixels.width > 0 && pixels.height > 0) {
        Surface behind = whatIsBehind(pixels, shrink);
        // Half the margin is the radius in device pixels, and the copy is smaller by `shrink`: 48
        // / 2 / 4 = 6 pixels of the copy stand for 24 on the screen.
        blur(behind.get(), margin / 2 / shrink);
        cairo_save(cairo_);
        cairo_rectangle(cairo_, bounds.x, bounds.y, bounds.width, bounds.height);
        cairo_clip(cairo_);
        // The clip was set in the view's own coordinates and keeps its shape, even when the view
        // is rotated. The copy was cut out along device pixels, so it has to be laid back without
        // the view's transform.
        cairo_identity_matrix(cairo_);
        cairo_translate(cairo_, pixels.x, pixels.y);
        cairo_scale(cairo_, shrink, shrink);
        cairo_set_source_surface(cairo_, behind.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo_), CAIRO_FILTER_BILINEAR);
        // Padding repeats the copy's edge pixels, so the scaling does not blend its rim with
        // transparency.
        cairo_pattern_set_extend(cairo_get_source(cairo_), CAIRO_EXTEND_PAD);
        cairo_paint(cairo_);
        cairo_restore(cairo_);
    }
    cairo_rectangle(cairo_, bounds.x, bounds.y, bounds.width, bounds.height);
    setColour(cairo_, look.veil);
    cairo_fill(cairo_);
}

// A label's alignment as NSTextAlignment numbers it (natural and justified read as left), or by
// name.
PangoAlignment alignmentOf(const Json& node) {
    auto alignment = node.find("alignment");
    if (alignment == node.end()) return PANGO_ALIGN_LEFT;
    if (alignment->is_number()) {
        double value = alignment->get<double>();
        return value == 1 ? PANGO_ALIGN_CENTER : value == 2 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
    }
    std::string name = alignment->is_string() ? alignment->get<std::string>() : "";
    return name == "center"  ? PANGO_ALIGN_CENTER
           : name == "right" ? PANGO_ALIGN_RIGHT
                             : PANGO_ALIGN_LEFT;
}

void Painter::paintLabel(const Json& node, const Rect& bounds) {
    TextStyle style;
    style.size = number(node, "fontSize", 17);
    style.bold = flag(node, "fontBold");
    style.colour = colour(node, "textColor").value_or(Colour{0, 0, 0, 1});
    style.lines = static_cast<int>(number(node, "lines", 1));
    style.alignment = alignmentOf(node);
    // A node without "bold" gives null here, which makeLayout() takes as no ranges.
    paintText(cairo_, text(node, "text"), style, bounds, node.value("bold", Json()));
}

void Painter::paintButton(const Json& node, const Rect& bounds, const Colour& tint) {
    if (std::string file = text(node, "image"); !file.empty())
        if (const Image* picture = image(file)) {
            // The picture keeps its natural size and is centred, unlike an image view's, which
            // fills the bounds. One that is larger than the button overhangs it evenly: 60 wide on
            // a button of 40 starts at -10.
            Rect natural{(bounds.width - picture->width()) / 2,
                         (bounds.height - picture->height()) / 2, picture->width(),
                         picture->height()};
            paintImage(*picture, natural,
                       flag(node, "template") ? std::optional<Colour>(tint) : std::nullopt);
        }
    TextStyle style;
    style.size = number(node, "fontSize", 15);
    style.bold = flag(node, "fontBold");
    style.colour = colour(node, "titleColor").value_or(white);
    style.alignment = PANGO_ALIGN_CENTER;
    paintText(cairo_, text(node, "title"), style, bounds);
}

void Painter::paintSlider(const Json& node, const Rect& bounds, const Colour& tint) {
    double minimum = number(node, "minimum", 0), maximum = number(node, "maximum", 1);
    // An empty or reversed range puts the thumb at the left end instead of dividing by zero, and a
    // value outside the range stops at the nearer end.
    double fraction =
        maximum > minimum
            ? std::clamp((number(node, "value", 0) - minimum) / (maximum - minimum), 0.0, 1.0)
            : 0;
    const double thumb = 14, track = 2;
    double middle = bounds.height / 2;
    // The thumb's centre stays one radius away from both ends. A slider 200 wide has 172 of
    // travel, so a value halfway puts the thumb at 14 + 86 = 100.
    double travel = std::max(0.0, bounds.width - 2 * thumb);
    double thumbX = thumb + travel * fraction;
    roundedRectangle(cairo_, {0, middle - track / 2, bounds.width, track}, track / 2);
    setColour(cairo_, colour(node, "maximumTint").value_or(Colour{0.72, 0.72, 0.72, 1}));
    cairo_fill(cairo_);
    // Laid over the full track as far as the thumb's centre; the thumb, drawn last, covers the
    // joint.
    roundedRectangle(cairo_, {0, middle - track / 2, thumbX, track}, track / 2);
    setColour(cairo_, colour(node, "minimumTint").value_or(tint));
    cairo_fill(cairo_);
    cairo_arc(cairo_, thumbX, middle + 1, thumb, 0, 2 * M_PI);
    setColour(cairo_, {0, 0, 0, 0.15});
    cairo_fill(cairo_);
    cairo_arc(cairo_, thumbX, middle, thumb, 0, 2 * M_PI);
    setColour(cairo_, white);
    cairo_fill(cairo_);
}

// The grabber: a flat bar in state 0, a chevron bent downwards in state 1.
void Painter::paintChevron(const Json& node, const Rect& bounds, const Colour& tint) {
    // Half the bend is taken off the middle so that the shape stays centred: at height 10 in state
    // 1 the bend is 3, the ends lie at 3.5 and the tip at 6.5.
    double bend = number(node, "state", 0) >= 1 ? bounds.height * 0.3 : 0;
    double line = std::max(1.0, bounds.height * 0.3);
    double middle = bounds.height / 2 - bend / 2;
    // The round caps reach half a line's width beyond the ends, so the ends are drawn in by that
    // much to stay within the bounds.
    cairo_move_to(cairo_, line / 2, middle);
    cairo_line_to(cairo_, bounds.width / 2, middle + bend);
    cairo_line_to(cairo_, bounds.width - line / 2, middle);
    cairo_set_line_width(cairo_, line);
    cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo_, CAIRO_LINE_JOIN_ROUND);
    setColour(cairo_, colour(node, "color").value_or(tint));
    cairo_stroke(cairo_);
}

// A switch toggle draws its template bundle's glyph for its state; false when the bundle has none
// (the node is then drawn as the button it is).
bool Painter::paintToggle(const Json& node, const Rect& bounds) {
    std::string bundle = text(node, "bundle");
    // Each false answer from here on sends paintContent() on to the tests for other kinds, so
    // nothing may be painted before the glyph is certain.
    if (bundle.empty() || !state_.hostPath) return false;
    std::optional<foundation::Value> info =
        foundation::readPropertyList(state_.hostPath(bundle) + "/Info.plist");
    if (!info) return false;
    // The state is read from "on", which showPresentation() adds to the node; a node without it
    // gets the glyph for off.
    std::string glyph =
        frameworks::switchGlyph(*info, bundle, text(node, "switch"), flag(node, "on"));
    const Image* picture = glyph.empty() ? nullptr : image(glyph);
    if (!picture) return false;
    paintImage(*picture, bounds, std::nullopt);
    return true;
}

void Painter::paintImage(const Image& picture, const Rect& box,
                         std::optional<Colour> templateTint) {
    // An image without pixels would lead to a division by zero in the scale below.
    if (picture.width() <= 0 || picture.height() <= 0) return;
    cairo_save(cairo_);
    cairo_translate(cairo_, box.x, box.y);
    // The surface is drawn in its pixels, while width() and height() are in points, hence the
    // second division. An image of 120 pixels at scale 2 in a box 30 wide gets 30 / 60 / 2 = 0.25
    // points per pixel.
    cairo_scale(cairo_, box.width / picture.width() / picture.scale,
                box.height / picture.height() / picture.scale);
    if (templateTint) {
        // Only a template's alpha counts: the tint is painted through it as a mask, and its own
        // colours are ignored.
        setColour(cairo_, *templateTint);
        cairo_mask_surface(cairo_, picture.surface.get(), 0, 0);
    } else {
        cairo_set_source_surface(cairo_, picture.surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo_), CAIRO_FILTER_GOOD);
        cairo_paint(cairo_);
    }
    cairo_restore(cairo_);
}

const Image* Painter::image(const std::string& devicePath) {
    auto cached = images_.find(devicePath);
    if (cached == images_.end()) {
        std::optional<Image> loaded;
        // A state without a path resolver still gives a picture, just without its images.
        if (state_.hostPath) {
            try {
                loaded = loadImage(state_.hostPath(devicePath), state_.scale);
            } catch (const std::exception&) {
                // A path the device cannot resolve shows as a missing image.
            }
        }
        cached = images_.emplace(devicePath, std::move(loaded)).first;
    }
    return cached->second ? &*cached->second : nullptr;
}

} // namespace

// All painting happens here, and the methods merely read the finished surface. The painter that
// refers to `screen` ends with the constructor, so the state need not outlive it; its width in
// points is kept for pixelAt().
ScreenPicture::ScreenPicture(const ScreenState& screen)
    : surface_(nullptr, &cairo_surface_destroy), width_(screen.width) {
    constexpr double largest = 16384; // pixels a side
    double pixelsWide = screen.width * screen.scale, pixelsHigh = screen.height * screen.scale;
    // Negated so that NaN is refused as well. The limits also make sure that the rounding to int
    // below cannot overflow.
    if (!(pixelsWide >= 1 && pixelsWide <= largest && pixelsHigh >= 1 && pixelsHigh <= largest))
        throw std::runtime_error("a screen of " + std::to_string(pixelsWide) + " × " +
                                 std::to_string(pixelsHigh) + " pixels cannot be pictured");
    int width = static_cast<int>(std::lround(pixelsWide));
    int height = static_cast<int>(std::lround(pixelsHigh));
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_t* cairo = cairo_create(surface_.get());
    // From here on drawing is in points: at scale 2, a length of 10 covers 20 pixels.
    cairo_scale(cairo, screen.scale, screen.scale);
    Painter painter(cairo, surface_.get(), screen);
    // The status bar is a window of its own level: windows below that level pass under it.
    constexpr double statusBarLevel = 1000;
    // A copy, because the partition reorders the array and the caller's state is const.
    Json windows = screen.windows.is_array() ? screen.windows : Json::array();
    // Stable, so that windows on the same side of the bar keep their order from back to front. A
    // level of exactly 1000 goes above the bar, and so does an entry that is not an object, which
    // paintView() then skips.
    auto belowBar = std::stable_partition(windows.begin(), windows.end(), [](const Json& window) {
        return window.is_object() && number(window, "level", 0) < statusBarLevel;
    });
    painter.paintHomeScreen();
    std::for_each(windows.begin(), belowBar,
                  [&](const Json& window) { painter.paintWindow(window); });
    painter.paintStatusBar();
    std::for_each(belowBar, windows.end(),
                  [&](const Json& window) { painter.paintWindow(window); });
    // A cairo context keeps its first error and ignores later calls, so one check at the end
    // covers the drawing done on it. The status must be read before the context is destroyed.
    cairo_status_t status = cairo_status(cairo);
    cairo_destroy(cairo);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cannot draw the screen: ") +
                                 cairo_status_to_string(status));
}

ScreenPicture::~ScreenPicture() = default;

ScreenPicture::Pixel ScreenPicture::pixelAt(double x, double y) const {
    // Taken from the surface's real width, so the rounding to whole pixels in the constructor is
    // accounted for.
    double scale = pixelWidth() / width_;
    // Floor rather than a cast, which would turn -0.2 into 0 and answer for a point left of the
    // screen as if it were on it.
    int column = static_cast<int>(std::floor(x * scale)),
        row = static_cast<int>(std::floor(y * scale));
    if (column < 0 || row < 0 || column >= pixelWidth() || row >= pixelHeight()) return {};
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get()) +
                                row * cairo_image_surface_get_stride(surface_.get());
    std::uint32_t value;
    // ARGB32 stores a pixel as one 32-bit number in the machine's byte order with alpha on top, so
    // reading it whole lets the shifts below work on either order.
    std::memcpy(&value, data + 4 * column, sizeof value);
    int alpha = static_cast<int>(value >> 24);
    auto unpremultiply = [alpha](std::uint32_t channel) {
        // The stored colours are multiplied by alpha. Adding half the alpha before the division
        // rounds to the nearest value: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A clear
        // pixel has no colour to recover and answers 0.
        return alpha == 0 ? 0 : static_cast<int>((channel & 0xFF) * 255 + alpha / 2) / alpha;
    };
    return {unpremultiply(value >> 16), unpremultiply(value >> 8), unpremultiply(value), alpha};
}

int ScreenPicture::pixelWidth() const {
    return cairo_image_surface_get_width(surface_.get());
}

int ScreenPicture::pixelHeight() const {
    return cairo_image_surface_get_height(surface_.get());
}

void ScreenPicture::writePng(const std::string& hostPath) const {
    // The callback reports by text, empty when all went well, so an exception from the PNG writer
    // is turned into its message here and does not pass through the file handling.
    replaceRegularFile(hostPath, [this](std::FILE* file) -> std::string {
        try {
            writePngFile(surface_.get(), file);
            return "";
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    });
}

namespace {

Json colourNode(const std::shared_ptr<UIColor>& colour) {
    // Null makes the painter fall back: a view without a tint inherits one, and a view without a
    // background paints none.
    if (!colour) return nullptr;
    const RGBA& c = colour->components();
    return {c.red, c.green, c.blue, c.alpha};
}

// Puts what the screen shows now in place of the model in a view's node and its children's: an
// animation's current geometry, alpha and background, and what the node form leaves out but the
// picture needs (a slider's track tints, a toggle's state).
void showPresentation(const UIView& view, Json& node) {
    CGPoint center = view.presentationCenter();
    CGRect bounds = view.presentationBounds();
    CGAffineTransform t = view.presentationTransform();
    node["center"] = {center.x, center.y};
    node["bounds"] = {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height};
    node["transform"] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    node["alpha"] = view.presentationAlpha();
    node["background"] = colourNode(view.presentationBackgroundColor());
    node["tint"] = colourNode(view.tintColor());
    node.erase("contentOffset"); // the presented bounds' origin holds it
    if (auto* slider = dynamic_cast<const UISlider*>(&view)) {
        node["minimumTint"] = colourNode(slider->minimumTrackTintColor());
        node["maximumTint"] = colourNode(slider->maximumTrackTintColor());
    }
    // A switch that the framework does not know has no state and is shown as off.
    if (auto identifier = node.find("switch"); identifier != node.end() && identifier->is_string())
        node["on"] =
            frameworks::SwitchControl::state(identifier->get<std::string>()).value_or(false);
    auto children = node.find("children");
    if (children == node.end() || !children->is_array()) return;
    const auto& subviews = view.subviews();
    // Nodes and views are paired by position alone. If the counts differ, the children keep their
    // model values and do not take on those of a neighbour.
    if (children->size() != subviews.size()) return;
    for (std::size_t i = 0; i < subviews.size(); ++i)
        showPresentation(*subviews[i], (*children)[i]);
}

// "9:41 AM" in the status bar, "9:41" on the lock screen: the 12-hour clock of the device's
// English locale.
std::string clockText(const foundation::LocalTime& local, bool withPeriod) {
    // Hours 0 and 12 both read 12: 0:05 is "12:05 AM" and 12:05 is "12:05 PM", while 13 becomes 1.
    int hour = local.hour % 12 == 0 ? 12 : local.hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d%s", hour, local.minute,
                  withPeriod ? (local.hour < 12 ? " AM" : " PM") : "");
    return text;
}

// "Monday, January 9".
std::string dateText(const foundation::LocalTime& local) {
    static const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    std::chrono::year_month_day day{std::chrono::year(static_cast<int>(local.year)),
                                    std::chrono::month(static_cast<unsigned>(local.month)),
                                    std::chrono::day(static_cast<unsigned>(local.day))};
    // Tested before the lookup, as a month of 0 or 13 would index outside the table of names.
    if (!day.ok()) return "";
    // c_encoding() counts from Sunday as 0, which fixes the order of the weekday table.
    unsigned weekday = std::chrono::weekday(std::chrono::sys_days(day)).c_encoding();
    return std::string(weekdays[weekday]) + ", " + months[local.month - 1] + " " +
           std::to_string(local.day);
}

} // namespace

Json visibleWindowNodes() {
    Json windows = Json::array();
    for (const std::shared_ptr<UIWindow>& window : UIKitControl::visibleWindows()) {
        // The node and the live view are walked in step afterwards, so the view tree must not
        // change between these two calls.
        Json node = UIKitControl::node(*window);
        showPresentation(*window, node);
        windows.push_back(std::move(node));
    }
    return windows;
}

ScreenState currentScreen() {
    ScreenState screen;
    std::shared_ptr<UIScreen> mainScreen = UIScreen::mainScreen();
    CGRect bounds = mainScreen->bounds();
    screen.width = bounds.size.width;
    screen.height = bounds.size.height;
    screen.scale = mainScreen->scale();
    // Without a local time the texts keep their defaults, and paintText() draws nothing for an
    // empty one.
    if (auto local = foundation::localTimeOf(foundation::WallClock::shared().now(),
                                             foundation::NSTimeZone::localTimeZone()->name())) {
        screen.statusBar.time = clockText(*local, true);
        screen.lockScreen.time = clockText(*local, false);
        screen.lockScreen.date = dateText(*local);
    }
    screen.lockScreen.shown = frameworks::SpringBoardControl::locked();
    const frameworks::BatteryState& battery = frameworks::BatteryControl::state();
    screen.statusBar.batteryLevel = battery.level;
    screen.statusBar.charging = battery.charging;
    screen.statusBar.lowPowerMode = frameworks::BatterySaverControl::mode() == 1;
    screen.windows = visibleWindowNodes();
    // Must follow the assignment of the windows, which would discard anything added to them
    // earlier.
    addBulletinWindows(screen);
    // Kept as a function, so a path is resolved against the environment that is current when an
    // image is loaded, not when the state was gathered.
    screen.hostPath = [](std::string_view devicePath) {
        return platform::Environment::current().hostPath(devicePath);
    };
    return screen;
}

Json takeScreenshot(const Json& arguments) {
    if (!arguments.contains("path") || !arguments.at("path").is_string())
        throw std::runtime_error("screenshot needs the path of the file to write");
    ScreenState screen = currentScreen();
    // Other processes' windows come in front of every window of this one, whatever their level.
    double front = 0;
    // Levels below 0 do not count, since `front` starts at 0.
    for (const Json& window : screen.windows)
        front = std::max(front, number(window, "level", 0));
    if (arguments.contains("above"))
        for (Json window : arguments.at("above")) {
            // Raised to at least the highest level here and appended last: beside own windows at 0
            // and 2100, one of level 10 becomes 2100. As the constructor's partition keeps the
            // order, it lands on the same side of the status bar as that window and is painted
            // after it.
            window["level"] = std::max(front, number(window, "level", 0));
            screen.windows.push_back(std::move(window));
        }
    ScreenPicture picture(screen);
    picture.writePng(arguments.at("path").get<std::string>());
    // Pixels of the file, not points.
    return {{"width", picture.pixelWidth()}, {"height", picture.pixelHeight()}};
}

} // namespace sim
