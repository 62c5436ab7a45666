#pragma once

// The script's commands for the long look: `longlook [section=ID title=T message=M]` (the user
// expands the newest bulletin, or a new one of that section), `choose TITLE` (an entry of the
// open long look) and `close`, each acting in SpringBoard.

#include "sim/script/script_command.h"

namespace sim {

CommandAction parseLongLook(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseChoose(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseClose(const ScriptCommand& command, const std::vector<std::string>& words);

} // namespace sim
