#pragma once

// The process side of touches, rotation and view queries: the controls `tap`, `pan`, `drag`,
// `slide`, `type`, `rotate` and `view`, and the inspection `windows`, run inside one simulated
// process on its UIKit. A target the process cannot touch answers {"error": message}, which the
// script reports as a bad line.

#include <functional>
#include <nlohmann/json.hpp>

namespace sim {

// Runs a control's work; a std::runtime_error it raises becomes the answer {"error": message}.
nlohmann::json answering(const std::function<void()>& work);

// {"target": ID or "X,Y"}
nlohmann::json tapControl(const nlohmann::json& arguments);
// {"target", "points": [[x, y]…], "hold": bool}
nlohmann::json panControl(const nlohmann::json& arguments);
// {"points": [[x, y]…]} in screen points
nlohmann::json dragControl(const nlohmann::json& arguments);
// {"target", "values": [v…], "release": bool}
nlohmann::json slideControl(const nlohmann::json& arguments);
// {"target", "text"}: types the text into the field (or the one field the target holds) and
// ends the edit; an error when the field then shows something else.
nlohmann::json typeControl(const nlohmann::json& arguments);
// {"orientation": N}
nlohmann::json rotateControl(const nlohmann::json& arguments);
// {"id": ID} → {"view": NODE or null}
nlohmann::json viewControl(const nlohmann::json& arguments);
// {"windows": [NODE…]}, back to front
nlohmann::json inspectWindows();

} // namespace sim
