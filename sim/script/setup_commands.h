#pragma once

// The script's commands that set the device up: `device …`, `prefs…`, `install`, `uninstall`,
// `remove` and `boot`, and `battery …`, which may also come later. Each line's words are read
// once, into the change it makes, which runs when the line does.

#include "sim/device/battery_model.h"
#include "sim/script/script_command.h"

namespace sim {

CommandAction parseDevice(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parsePrefs(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parsePrefsDelete(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parsePrefsRaw(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parsePrefsFormat(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseInstall(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseUninstall(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseRemove(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseBoot(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseBattery(const ScriptCommand& command, const std::vector<std::string>& words);

// The words of a `battery` command: level=N charging=yes|no full=yes|no current=mAh max=mAh
// design=mAh amperage=mA temperature=N (hundredths of a degree Celsius) cycles=N, a key given
// twice set by its last word. Raises ScriptError for a word it cannot take.
BatteryChange batteryChangeOf(const std::vector<std::string>& words);

} // namespace sim
