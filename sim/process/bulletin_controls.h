#pragma once

// SpringBoard's bulletins and banners as controls of its process (what the banner controller
// holds, Notification Centre pulled down or closed) and as inspections (`show bulletins`, `show
// banner`).

#include <nlohmann/json_fwd.hpp>

namespace sim {

// {"kind": "none"|"app"|"bulletin"|"modal"}: what SpringBoard's banner controller holds now.
nlohmann::json bannerControl(const nlohmann::json& arguments);
// {"open": bool}: the user pulls Notification Centre down, or closes it.
nlohmann::json notificationCentreControl(const nlohmann::json& arguments);

// The user pulls the banner on screen down; refused when there is none.
nlohmann::json pullDownControl(const nlohmann::json& arguments);
// The user pushes the banner on screen away, with its panel; refused when there is none.
nlohmann::json pushAwayControl(const nlohmann::json& arguments);

// {"bulletins":[…]} in publication order.
nlohmann::json inspectBulletins();
// {"banner":{"kind", "bulletin", "dismissals", "pulledDown"}}.
nlohmann::json inspectBanner();

} // namespace sim
