#pragma once

// What the device can ask of one simulated process beyond notifications and the clock: controls
// act on the platform (fire an Activator event…), inspections describe it (hooks, classes…). A new
// control or inspection is one row in its table.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct ProcessControl {
    std::string name;
    std::string summary;
    // Raises std::runtime_error (or the platform's exception) for arguments it cannot take.
    nlohmann::json (*run)(const nlohmann::json& arguments);
};

struct ProcessInspection {
    std::string name;
    nlohmann::json (*inspect)();
};

const std::vector<ProcessControl>& processControls();
const ProcessControl* findProcessControl(std::string_view name);

const std::vector<ProcessInspection>& processInspections();
const ProcessInspection* findProcessInspection(std::string_view name);

} // namespace sim
