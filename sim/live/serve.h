#pragma once

// `orlet-sim serve` runs as a program of its own, orlet-live beside orlet-sim: the web server links
// TLS and compression libraries whose loading and start-up every run of a script would otherwise
// pay.

#include <string>

namespace sim {

// The program orlet-sim serve becomes, in orlet-sim's own folder.
inline constexpr const char* liveProgramName = "orlet-live";

// Runs the script `file` ("" for none, "-" for standard input) on a device laid out in `root` (""
// for a temporary one), boots the device when the script does not, and serves it on
// 127.0.0.1:`port` until SIGINT, SIGTERM or SIGHUP. Answers orlet-sim's exit status.
int serveLive(const std::string& file, const std::string& root, int port);

} // namespace sim
