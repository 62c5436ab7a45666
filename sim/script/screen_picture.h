#pragma once

// The screen as the user sees it: SpringBoard's windows, the other processes' in front of them in
// launch order (the notification extension's panel under a held banner, apps), the long look,
// Notification Centre and the lock screen. `screenshot` and the live page both draw it here, so
// the page shows exactly what a script's picture holds.

#include <array>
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

// The size in points of the picture of a scene: the interface's, upright, as a turned phone stores
// a screenshot ([568, 320] for a turned iPhone 5s), and the points a touch is given in. A home or
// lock screen that SpringBoard keeps upright, with nothing over it, is pictured upright.
std::array<double, 2> pictureSize(const nlohmann::json& scene);

} // namespace sim
