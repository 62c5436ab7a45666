#pragma once

// The process side of the long look, run in SpringBoard: the controls `longlook` (expand a
// bulletin), `choose` (an entry by its title) and `close`, and the inspection `longlook`. What
// the script's user got wrong is refused (requests::Refused).

#include <nlohmann/json_fwd.hpp>

namespace sim {

// {} expands the newest bulletin; {"section", "title", "message"} publishes one first.
nlohmann::json longLookControl(const nlohmann::json& arguments);
// {"title": T}
nlohmann::json chooseControl(const nlohmann::json& arguments);
nlohmann::json closeControl(const nlohmann::json& arguments);
// {"longlook": null or {…}}
nlohmann::json inspectLongLook();

} // namespace sim
