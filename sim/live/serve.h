#pragma once

// `orlet-sim serve` runs as a program of its own, orlet-live beside orlet-sim: the web server links
// TLS and compression libraries whose loading and start-up every run of a script would otherwise
// pay.

#include <string>

namespace sim {

// The program orlet-sim serve becomes, in orlet-sim's own folder.
inline constexpr const char* liveProgramName = "orlet-live";

struct ServeOptions {
    std::string file; // a script to run first: "" for none, "-" for standard input
    std::string root; // the device folder, "" for a temporary one
    int port = 8941;  // 0 for one the system picks
    bool paused = false;
    // Status 1 at the end when a plug-in did not load (`serve --strict`).
    bool strict = false;
    // Whether the device's processes run confined (`serve --no-sandbox` turns it off).
    bool confined = true;
};

// Takes the port first (a port in use is a bad start, status 2, and no device starts), then runs
// the script on a device, boots the device when the script does not, and serves it on
// 127.0.0.1 until SIGINT, SIGTERM or SIGHUP. Answers orlet-sim's exit status: 128+N for signal N.
int serveLive(const ServeOptions& options);

} // namespace sim
