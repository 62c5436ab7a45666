#pragma once

// One command of the device script: its name, how it is written, what it does, when it may come,
// and its parser. A parser checks the words after the name and answers the action to run on the
// device. The commands by subject (`*_commands.h`) are written against this row alone; the table
// that holds them all is `script_commands.h`.

#include "sim/errors.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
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

// For the parsers: the words must be `count`, or a usage error.
void expectCount(const std::vector<std::string>& words, std::size_t count,
                 const ScriptCommand& command);
// A KEY=VALUE word, or an error that quotes the usage.
std::pair<std::string, std::string> keyValue(const std::string& word, const ScriptCommand& command);

// The action that runs `control` in `process` (Device::control); what the process refuses stops
// the script as a bad line.
CommandAction controlling(std::string process, std::string control, nlohmann::json arguments);

} // namespace sim
