#pragma once

// The script's commands for the device's system services: `lowpower on|off`, `brightness V`,
// `lock`, `unlock`, `alert lowpower|other`, `present lowpower`, `banner …`, `press …` and
// `switch …`, each acting in SpringBoard.

#include "sim/script/script_command.h"

namespace sim {

CommandAction parseLowPower(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseBrightness(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseLock(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseUnlock(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseAlert(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parsePresent(const ScriptCommand& command, const std::vector<std::string>& words);
// `banner none|app|bulletin|modal`: what SpringBoard's banner controller holds.
CommandAction parseBanner(const ScriptCommand& command, const std::vector<std::string>& words);
// `press home|home-hold|…`: a hardware button, or Notification Centre pulled down or closed.
CommandAction parsePress(const ScriptCommand& command, const std::vector<std::string>& words);
// The usage line of `press`, from its table of buttons.
std::string pressUsage();
// `switch ID on|off`: a system toggle changes, as the user changes it outside Orlet.
CommandAction parseSwitch(const ScriptCommand& command, const std::vector<std::string>& words);
// `pulldown` and `dismiss`: the user pulls the banner on screen down, or pushes it away.
CommandAction parsePullDown(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseDismiss(const ScriptCommand& command, const std::vector<std::string>& words);

} // namespace sim
