#pragma once

// The process side of touches, rotation and view queries, run inside one simulated process on its
// UIKit: the touches of requests.h, the control `rotate`, and the inspection `windows`. A touch
// the process cannot take (no such view, nothing to slide) is refused (requests::Refused), which
// the script reports as a bad line.

#include "sim/ipc/requests.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>

namespace sim {

// Runs a control's work; a std::runtime_error it raises (the platform's word for a touch it
// cannot make) is the process's refusal, with the same message.
void refusing(const std::function<void()>& work);

// Refuses a point off the screen, naming the screen's size in points.
void requireOnScreen(const requests::Point& point);
// Takes the touch, or passes it on untouched when it may and the touch does not land here;
// answers requests::touchAnswer.
nlohmann::json touch(const requests::TouchRequest& request);
// {"orientation": N}
nlohmann::json rotateControl(const nlohmann::json& arguments);
// {"windows": [NODE…]}, back to front
nlohmann::json inspectWindows();

} // namespace sim
