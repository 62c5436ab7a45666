/*
 * Helpers the command parsers share: two check the shape of words and raise ScriptError, and one
 * builds the action that runs a control later, on the device it is then given.
 */
#include "sim/script/script_command.h"

#include "sim/device/device.h"

#include <nlohmann/json.hpp>

namespace sim {

void expectCount(const std::vector<std::string>& words, std::size_t count,
                 const ScriptCommand& command) {
    if (words.size() != count) throw command.usageError();
}

std::pair<std::string, std::string> keyValue(const std::string& word,
                                             const ScriptCommand& command) {
    std::size_t equals = word.find('=');
    // `=x` is refused for its empty key, while `a=` passes with an empty value.
    if (equals == std::string::npos || equals == 0)
        throw ScriptError("expected KEY=VALUE, found " + word + " (usage: " + command.usage + ")");
    return {word.substr(0, equals), word.substr(equals + 1)};
}

CommandAction controlling(std::string process, std::string control, nlohmann::json arguments) {
    // The closure owns its three values, because it runs after the parser and its words are gone.
    return [process = std::move(process), control = std::move(control),
            arguments = std::move(arguments)](Device& device) -> std::optional<nlohmann::json> {
        device.control(process, control, arguments);
        return std::nullopt;
    };
}

} // namespace sim
