#include "sim/script/script_command.h"

namespace sim {

void expectCount(const std::vector<std::string>& words, std::size_t count,
                 const ScriptCommand& command) {
    if (words.size() != count) throw command.usageError();
}

std::pair<std::string, std::string> keyValue(const std::string& word,
                                             const ScriptCommand& command) {
    std::size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0)
        throw ScriptError("expected KEY=VALUE, found " + word + " (usage: " + command.usage + ")");
    return {word.substr(0, equals), word.substr(equals + 1)};
}

} // namespace sim
