#pragma once

// The screen as the user sees it: SpringBoard's windows, the other processes' in front of them in
// launch order (the notification extension's panel under a held banner, apps), the long look,
// Notification Centre and the lock screen. `screenshot` and the live page both draw it here, so
// the page shows exactly what a script's picture holds.

#include <filesystem>
#include <nlohmann/json_fwd.hpp>

namespace sim {

class Device;

// Draws the screen to the PNG file at `path` (a host path, written by SpringBoard, which draws
// the screen); answers the picture's "width" and "height" in pixels.
nlohmann::json drawScreen(Device& device, const std::filesystem::path& path);

// What the picture is drawn from, as JSON: equal scenes draw equal pictures, so a change of the
// scene is a change of the screen.
nlohmann::json screenScene(Device& device);

} // namespace sim
