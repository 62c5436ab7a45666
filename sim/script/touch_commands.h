#pragma once

// The script commands that touch the screen and turn the device: `tap TARGET`, `pan TARGET X,Y…
// [hold]`, `drag X,Y X,Y…`, `slide TARGET V… [release]`, `type TARGET TEXT` (each may end with
// in=BUNDLE-ID; else SpringBoard, or the front process that has the view) and `rotate N`. TARGET
// is a view's identifier or X,Y in screen points.

#include "sim/ipc/requests.h"
#include "sim/script/script_command.h"

namespace sim {

// X,Y in points; raises ScriptError naming `usage` for anything else.
requests::Point parsePoint(const std::string& word, const std::string& usage);

CommandAction parseTap(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parsePan(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseDrag(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseSlide(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseType(const ScriptCommand& command, const std::vector<std::string>& words);
CommandAction parseRotate(const ScriptCommand& command, const std::vector<std::string>& words);

} // namespace sim
