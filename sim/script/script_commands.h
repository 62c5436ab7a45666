#pragma once

// The table of the device script's commands, one row each (script_command.h), filled from the
// commands by subject; a new command is one row and its parser. `execute` runs a line through the
// table: the script is read here, and the device only runs what it is told.

#include "sim/script/script_command.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

// In the order `--help` lists them.
const std::vector<ScriptCommand>& scriptCommands();
const ScriptCommand* findScriptCommand(std::string_view name);
// "unknown command NAME", with the command that was probably meant.
std::string unknownCommand(std::string_view name);

// Runs one script line on `device` (its words, as splitWords splits them), then the device until
// nothing is due now; answers the query's object for a query, none otherwise. Raises ScriptError
// for a bad line (what the device refuses included, with the device's message), ExpectationFailed
// or DeviceFailure.
std::optional<nlohmann::json> execute(Device& device, const std::vector<std::string>& words);
std::optional<nlohmann::json> execute(Device& device, std::string_view line);
// `execute` for a line that must be a query such as "show hooks".
nlohmann::json query(Device& device, std::string_view line);

} // namespace sim
