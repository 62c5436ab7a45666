#pragma once

// The process side of remote views and of a screen made of several processes' windows: the
// inspections `panel` (the view controller this process shows for another one) and `screen` (this
// process's windows as the screen shows them now).

#include <nlohmann/json_fwd.hpp>

namespace sim {

// {"panel": null} or {"panel": {"controller", "width", "height", "instances", "view": NODE}}
nlohmann::json inspectPanel();
// {"windows": [NODE…], "application": bool}: the windows back to front, with the values on screen
// at this instant; "application" when they are an app's, which shows under SpringBoard's windows
// (the Settings app), not over them as a service's view does
nlohmann::json inspectScreenWindows();

} // namespace sim
