#pragma once

// The screen of one process as the painter is given it: the device's profile, clock and battery
// as this process's platform holds them, and its windows as nodes of the values on screen now.
// The painter itself knows nothing of processes or the platform; this is where they are read.

#include "sim/painter/screen.h"

#include <nlohmann/json_fwd.hpp>

namespace sim {

// This process's visible windows, back to front, as nodes holding the values on screen now.
nlohmann::json visibleWindowNodes();

// The screen of this process as it is now: the device's profile, clock and battery, and the
// windows on screen. Meant for SpringBoard, which owns the home screen and the windows over it.
ScreenState currentScreen();

// `currentScreen()` with the window nodes of arguments["above"] (other processes' windows) in
// front of this process's.
ScreenState screenWithWindowsAbove(const nlohmann::json& arguments);

// A screen as JSON: all that its picture is drawn from but the device's files, so that equal
// scenes draw equal pictures and a change of it is a change of the screen.
nlohmann::json sceneOf(const ScreenState& screen);

// The `scene` inspection: the scene of `currentScreen()`.
nlohmann::json inspectScene();

// The `screenshot` control: draws `currentScreen()` to the PNG file at arguments["path"] (a host
// path), with the window nodes of arguments["above"] (other processes' windows) in front of this
// process's, and those of arguments["apps"] (an app's windows) under them, over the home screen;
// answers the picture's "width" and "height" in pixels.
nlohmann::json takeScreenshot(const nlohmann::json& arguments);

} // namespace sim
