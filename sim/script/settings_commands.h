#pragma once

// The script's commands for the Settings app and SpringBoard's restart: `settings` (the app on its
// list, launched when it is not running), `settings open NAME` (a pane of an installed package),
// `settings close` (the app put away) and `respring`.

#include "sim/script/script_command.h"

namespace sim {

// The Settings app's process.
inline constexpr const char* settingsApp = "com.apple.Preferences";

CommandAction parseSettings(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseRespring(const ScriptCommand& command, const std::vector<std::string>& words);

} // namespace sim
