#include "sim/painter/render.h"

#include "sim/host_files.h"
#include "sim/painter/paint_basics.h"
#include "sim/painter/painter.h"
#include "sim/painter/png_file.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace sim {

using paint::Json;

namespace {

// How far the interface is turned on the screen, as UIKit turns a view for it.
double interfaceAngle(long orientation) {
    switch (orientation) {
    case 2:
        return M_PI;
    case 3:
        return M_PI / 2;
    case 4:
        return -M_PI / 2;
    default:
        return 0;
    }
}

// The surface of the last picture, kept for the next one of the same size: a screenshot then draws
// into memory the process already has, where a fresh 1242×2208 surface would cost 11 MB of new
// pages. A picture takes the surface while it lives (a picture made meanwhile, in any thread, gets
// a new one) and hands it back when it is destroyed; the one kept is freed at exit.
std::mutex retainedMutex;
paint::Surface retained(nullptr, &cairo_surface_destroy);

// An ARGB32 surface of the size: a new one, cleared, or the one kept, as the last picture left it
// (`cleared` says which).
cairo_surface_t* takeSurface(int width, int height, bool& cleared) {
    cairo_surface_t* surface = nullptr;
    {
        std::lock_guard lock(retainedMutex);
        if (retained && cairo_image_surface_get_width(retained.get()) == width &&
            cairo_image_surface_get_height(retained.get()) == height)
            surface = retained.release();
    }
    cleared = !surface;
    return surface ? surface : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

// Keeps a picture's surface for the next picture, in place of the one kept before.
void giveBackSurface(cairo_surface_t* surface) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    paint::Surface previous(surface, &cairo_surface_destroy);
    std::lock_guard lock(retainedMutex);
    retained.swap(previous);
}

bool quarterTurn(double angle) {
    return std::abs(std::sin(angle)) > 0.5;
}

// The picture drawn on the screen's own sides, turned so the interface of `orientation` stands
// upright: exact quarter and half turns, pixel for pixel.
cairo_surface_t* turnedUpright(cairo_surface_t* drawn, long orientation) {
    int width = cairo_image_surface_get_width(drawn),
        height = cairo_image_surface_get_height(drawn);
    double angle = interfaceAngle(orientation);
    int turnedWidth = quarterTurn(angle) ? height : width;
    int turnedHeight = quarterTurn(angle) ? width : height;
    bool cleared = false; // SOURCE paints every pixel of it
    cairo_surface_t* turned = takeSurface(turnedWidth, turnedHeight, cleared);
    cairo_t* cairo = cairo_create(turned);
    cairo_translate(cairo, turnedWidth / 2.0, turnedHeight / 2.0);
    cairo_rotate(cairo, -angle);
    cairo_translate(cairo, -width / 2.0, -height / 2.0);
    cairo_set_source_surface(cairo, drawn, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    return turned;
}

} // namespace

long ScreenPicture::orientationOf(const ScreenState& screen) {
    bool turning =
        screen.springBoardTurns || (screen.windows.is_array() && !screen.windows.empty());
    return turning ? screen.orientation : 1;
}

ScreenPicture::ScreenPicture(const ScreenState& screen)
    : ScreenPicture(screen, orientationOf(screen)) {}

ScreenPicture::ScreenPicture(const ScreenState& screen, long storedFor)
    : surface_(nullptr, &giveBackSurface), width_(screen.width), orientation_(storedFor) {
    constexpr double largest = 16384; // pixels a side
    double pixelsWide = screen.width * screen.scale, pixelsHigh = screen.height * screen.scale;
    if (!(pixelsWide >= 1 && pixelsWide <= largest && pixelsHigh >= 1 && pixelsHigh <= largest))
        throw std::runtime_error("a screen of " + std::to_string(pixelsWide) + " × " +
                                 std::to_string(pixelsHigh) + " pixels cannot be pictured");
    int width = static_cast<int>(std::lround(pixelsWide));
    int height = static_cast<int>(std::lround(pixelsHigh));
    bool cleared = false;
    surface_.reset(takeSurface(width, height, cleared));
    cairo_t* cairo = cairo_create(surface_.get());
    cairo_scale(cairo, screen.scale, screen.scale);
    paint::Painter painter(cairo, surface_.get(), screen);
    // What lies under the windows is laid out for the interface and turned onto the screen; a
    // picture of SpringBoard's screens alone, where they stay upright, shows them upright.
    ScreenState upright = screen;
    upright.orientation = orientationOf(screen);
    double angle = interfaceAngle(upright.orientation);
    if (quarterTurn(angle)) std::swap(upright.width, upright.height);
    paint::Painter uprightPainter(cairo, surface_.get(), upright);
    auto turned = [&](auto paint) {
        cairo_save(cairo);
        cairo_translate(cairo, screen.width / 2, screen.height / 2);
        cairo_rotate(cairo, angle);
        cairo_translate(cairo, -upright.width / 2, -upright.height / 2);
        paint();
        cairo_restore(cairo);
    };
    // The status bar is a window of its own level: windows below that level pass under it.
    constexpr double statusBarLevel = 1000;
    Json windows = screen.windows.is_array() ? screen.windows : Json::array();
    auto belowBar = std::stable_partition(windows.begin(), windows.end(), [](const Json& window) {
        return window.is_object() && paint::number(window, "level", 0) < statusBarLevel;
    });
    // SpringBoard's screens are painted turned where SpringBoard turns them, upright otherwise.
    paint::Painter& home = screen.springBoardTurns ? uprightPainter : painter;
    auto onHome = [&](auto paint) {
        if (screen.springBoardTurns)
            turned(paint);
        else
            paint();
    };
    // A kept surface is cleared unless the home screen hides all it held.
    bool hidden = false;
    if (!cleared) onHome([&] { hidden = home.backgroundHidesTheSurface(); });
    if (!cleared && !hidden) paint::clearSurface(surface_.get());
    onHome([&] { home.paintHomeScreen(); });
    std::for_each(windows.begin(), belowBar,
                  [&](const Json& window) { painter.paintWindow(window); });
    turned([&] { uprightPainter.paintStatusBar(); });
    std::for_each(belowBar, windows.end(),
                  [&](const Json& window) { painter.paintWindow(window); });
    cairo_status_t status = cairo_status(cairo);
    cairo_destroy(cairo);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cannot draw the screen: ") +
                                 cairo_status_to_string(status));
    if (orientation_ != 1) {
        cairo_surface_t* turned = turnedUpright(surface_.get(), orientation_);
        surface_.reset(turned);
        if (quarterTurn(interfaceAngle(orientation_))) width_ = screen.height;
    }
}

ScreenPicture::~ScreenPicture() = default;

ScreenPicture::Pixel ScreenPicture::pixelAt(double x, double y) const {
    double scale = pixelWidth() / width_;
    int column = static_cast<int>(std::floor(x * scale)),
        row = static_cast<int>(std::floor(y * scale));
    if (column < 0 || row < 0 || column >= pixelWidth() || row >= pixelHeight()) return {};
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get()) +
                                row * cairo_image_surface_get_stride(surface_.get());
    std::uint32_t value;
    std::memcpy(&value, data + 4 * column, sizeof value);
    int alpha = static_cast<int>(value >> 24);
    auto unpremultiply = [alpha](std::uint32_t channel) {
        return alpha == 0 ? 0 : static_cast<int>((channel & 0xFF) * 255 + alpha / 2) / alpha;
    };
    return {unpremultiply(value >> 16), unpremultiply(value >> 8), unpremultiply(value), alpha};
}

std::vector<std::uint32_t> ScreenPicture::argbPixels() const {
    cairo_surface_flush(surface_.get());
    int width = pixelWidth(), height = pixelHeight();
    int stride = cairo_image_surface_get_stride(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    auto pixel = pixels.begin();
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            std::uint32_t value;
            std::memcpy(&value, data + row * stride + 4 * column, sizeof value);
            std::uint32_t alpha = value >> 24;
            if (alpha != 0 && alpha != 255) {
                auto channel = [&](int shift) {
                    return (((value >> shift) & 0xFF) * 255 + alpha / 2) / alpha << shift;
                };
                value = alpha << 24 | channel(16) | channel(8) | channel(0);
            }
            *pixel++ = value;
        }
    return pixels;
}

int ScreenPicture::pixelWidth() const {
    return cairo_image_surface_get_width(surface_.get());
}

int ScreenPicture::pixelHeight() const {
    return cairo_image_surface_get_height(surface_.get());
}

void ScreenPicture::writePng(const std::string& hostPath) const {
    replaceRegularFile(hostPath, [this](std::FILE* file) -> std::string {
        try {
            writePngFile(surface_.get(), file);
            return "";
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    });
}

} // namespace sim
