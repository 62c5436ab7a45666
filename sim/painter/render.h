#pragma once

// Pictures of the device's screen as the user sees it: the home screen with its status bar, then
// every window back to front, each view with its transform, alpha, clipping, rounded corners and
// content (backdrop blur and tint, labels with bold ranges, tinted template images, sliders,
// buttons, scroll views at their offset, chevrons, switch toggles). Text is set in Inter, falling
// back to DejaVu Sans.
//
// The picture is drawn from a description of the screen, so it can be made in any process; the
// windows are view trees in the node form that `show windows` prints, holding the values on screen
// at this instant (an animation's current values, not its end).

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

struct _cairo_surface;

namespace sim {

struct StatusBarState {
    std::string time; // as the bar shows it, such as "9:41 AM"
    int batteryLevel = 100;
    bool charging = false;
    bool lowPowerMode = false; // the battery is drawn yellow, whatever its level
};

// What the lock screen shows while the device is locked, in place of the app icons.
struct LockScreenState {
    bool shown = false;
    std::string time; // such as "9:41"
    std::string date; // such as "Monday, January 9"
};

struct ScreenState {
    double width = 320; // points
    double height = 568;
    double scale = 2; // pixels per point
    StatusBarState statusBar;
    LockScreenState lockScreen;
    nlohmann::json windows = nlohmann::json::array(); // nodes, back to front
    // The host file of a device path (images, switch template bundles); none leaves the image out.
    std::function<std::string(std::string_view devicePath)> hostPath;
};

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
    // Writes the picture as PNG, replacing the file only once it is complete. Raises
    // std::runtime_error when it cannot.
    void writePng(const std::string& hostPath) const;

private:
    std::unique_ptr<_cairo_surface, void (*)(_cairo_surface*)> surface_;
    double width_; // in points
};

} // namespace sim
