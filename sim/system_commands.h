#pragma once

// The script's commands for the device's system services: `lowpower on|off`, `brightness V`,
// `lock`, `unlock`, `alert lowpower|other` and `present lowpower`, each acting in SpringBoard.

#include "sim/script_commands.h"

namespace sim {

CommandAction parseLowPower(const std::vector<std::string>& words);
CommandAction parseBrightness(const std::vector<std::string>& words);
CommandAction parseLock(const std::vector<std::string>& words);
CommandAction parseUnlock(const std::vector<std::string>& words);
CommandAction parseAlert(const std::vector<std::string>& words);
CommandAction parsePresent(const std::vector<std::string>& words);

} // namespace sim
