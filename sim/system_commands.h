#pragma once

// The script's commands for the device's system services: `lowpower on|off`, `brightness V`,
// `lock`, `unlock`, `alert lowpower|other`, `present lowpower`, `banner …` and `press …`, each
// acting in SpringBoard.

#include "sim/script_commands.h"

namespace sim {

CommandAction parseLowPower(const std::vector<std::string>& words);
CommandAction parseBrightness(const std::vector<std::string>& words);
CommandAction parseLock(const std::vector<std::string>& words);
CommandAction parseUnlock(const std::vector<std::string>& words);
CommandAction parseAlert(const std::vector<std::string>& words);
CommandAction parsePresent(const std::vector<std::string>& words);
// `banner none|app|bulletin|modal`: what SpringBoard's banner controller holds.
CommandAction parseBanner(const std::vector<std::string>& words);
// `press notification-centre|notification-centre-close`.
CommandAction parsePress(const std::vector<std::string>& words);

} // namespace sim
