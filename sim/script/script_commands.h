#pragma once

// The commands of the device script, one row each: its name, how it is written, what it does,
// when it may come, and its parser. A parser checks the words after the name and answers the
// action to run on the device; a new command is one row and its parser.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Device;

enum class CommandPhase {
    Setup,   // before boot only
    Anytime, // before boot, setting up, or after it
    Event,   // on a booted device
};

// Runs the command; answers the object a query prints, none for other commands.
using CommandAction = std::function<std::optional<nlohmann::json>(Device&)>;

struct ScriptCommand {
    std::string name;
    std::string usage;
    std::string summary;
    CommandPhase phase;
    // Raises ScriptError for words the command cannot take.
    CommandAction (*parse)(const std::vector<std::string>& arguments);
};

// In the order `--help` lists them.
const std::vector<ScriptCommand>& scriptCommands();
const ScriptCommand* findScriptCommand(std::string_view name);
// "unknown command NAME", with the command that was probably meant.
std::string unknownCommand(std::string_view name);

} // namespace sim
