#pragma once

// The commands of the device script, one row each: its name, how it is written, what it does,
// when it may come, and its parser. A parser checks the words after the name and answers the
// action to run on the device; a new command is one row and its parser. `execute` runs a line
// through the table: the script is read here, and the device only runs what it is told.

#include "sim/errors.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // Reads the words after the name, given the command's own row for its usage; raises
    // ScriptError for words the command cannot take.
    CommandAction (*parse)(const ScriptCommand& command, const std::vector<std::string>& arguments);

    // "usage: USAGE", for words of the wrong shape.
    ScriptError usageError() const { return ScriptError("usage: " + usage); }
};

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

// For the parsers: the words must be `count`, or a usage error.
void expectCount(const std::vector<std::string>& words, std::size_t count,
                 const ScriptCommand& command);
// A KEY=VALUE word, or an error that quotes the usage.
std::pair<std::string, std::string> keyValue(const std::string& word, const ScriptCommand& command);

} // namespace sim
