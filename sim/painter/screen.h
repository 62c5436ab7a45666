#pragma once

// The screen as the painter is given it: its size, the status bar, the lock screen, and the windows
// as view trees in the node form that `show windows` prints, holding the values on screen at this
// instant (an animation's current values, not its end). A process describes its screen in these
// terms without linking the painter, which draws it in a module of its own.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct StatusBarState {
    std::string time; // as the bar shows it, such as "9:41 AM"
    int batteryLevel = 100;
    bool charging = false;
    bool lowPowerMode = false; // the battery is drawn yellow, whatever its level
    bool shown = true;         // out of the way while a banner is down
    std::string carrier = "Carrier";
    bool darkContent = false; // black over an app's light bar, white over the wallpaper
    // The system switches the bar shows: the Wi-Fi fan beside the carrier, the airplane in place
    // of the carrier and its signal, the moon, the rotation lock and Bluetooth beside the battery.
    bool wifi = false;
    bool airplaneMode = false;
    bool bluetooth = false;
    bool doNotDisturb = false;
    bool rotationLock = false;
};

// What the lock screen shows while the device is locked, in place of the app icons.
struct LockScreenState {
    bool shown = false;
    std::string time; // such as "9:41"
    std::string date; // such as "Monday, January 9"
    std::string unlockHint = "slide to unlock";
};

// The apps the home screen shows, by name: its pages' first, then the dock's.
struct HomeScreenState {
    std::vector<std::string> apps;
    std::vector<std::string> dock;
};

struct ScreenState {
    double width = 320; // points
    double height = 568;
    double scale = 2; // pixels per point
    // The interface's orientation (1 portrait, 2 upside down, 3 landscape right, 4 landscape
    // left): the status bar is laid out for it and turned onto the screen with it, and so are the
    // home screen and the lock screen where SpringBoard turns. Windows turn themselves.
    long orientation = 1;
    // Whether SpringBoard's home and lock screens turn with the interface, as on the Plus models
    // and iPads; elsewhere they stay upright, and so does a picture of them alone.
    bool springBoardTurns = true;
    StatusBarState statusBar;
    LockScreenState lockScreen;
    HomeScreenState homeScreen;
    nlohmann::json windows = nlohmann::json::array(); // nodes, back to front
    // The host file of a device path (images, switch template bundles); none leaves the image out.
    std::function<std::string(std::string_view devicePath)> hostPath;
};

} // namespace sim
