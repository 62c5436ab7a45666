// orlet-process: one simulated process of the device. The device (orlet-sim) starts it and talks to
// it over the socket it passes; this program is not meant to be run by hand.

#include "sim/process/process_host.h"
#include "sim/sandbox/sandbox.h"

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    CLI::App app{"One simulated process of the Orlet device: sets up the platform for the "
                 "device's profile, injects the plug-ins whose filters list its bundle and serves "
                 "the device over the socket --ipc-fd names. orlet-sim starts it."};
    std::string bundle;
    std::string root;
    int ipcFd = -1;
    app.add_option("--bundle", bundle, "Bundle identifier of the process")->required();
    app.add_option("--root", root, "Host folder that is the device's /")
        ->required()
        ->check(CLI::ExistingDirectory);
    app.add_option("--ipc-fd", ipcFd, "Socket to the device")
        ->required()
        ->check(CLI::NonNegativeNumber);
    bool confined = false;
    app.add_flag("--confine", confined,
                 "Confine the process to the device before any plug-in loads: it writes only "
                 "beneath --root, reads only the device, this program's folder and the system's "
                 "libraries, and opens no socket");
    std::vector<std::string> readable;
    app.add_option("--read", readable,
                   "With --confine, a file or folder the process may read besides (a plug-in's "
                   "library that the device links to from outside it)");
    std::vector<std::string> onlyLoad;
    app.add_option("--only-load", onlyLoad,
                   "With --only-load-why, the plug-ins (by name) that may load");
    std::vector<std::string> onlyCode;
    app.add_option("--only-code", onlyCode,
                   "With --only-load-why, the device paths of other code that may load (a "
                   "pane's library)");
    std::string onlyLoadWhy;
    app.add_option("--only-load-why", onlyLoadWhy,
                   "Load only the plug-ins --only-load names (none when it names none), skipping "
                   "the others for this reason");
    CLI11_PARSE(app, argc, argv);
    if (confined) try {
            std::filesystem::path programs =
                std::filesystem::canonical("/proc/self/exe").parent_path();
            sim::sandbox::Reach reach{{root, "/dev/null"}, sim::sandbox::systemReadable()};
            reach.readable.push_back(programs.string());
            reach.readable.insert(reach.readable.end(), readable.begin(), readable.end());
            for (const std::string& file : sim::sandbox::sanitizerFiles())
                reach.readable.push_back(file);
            sim::sandbox::confine(reach);
        } catch (const std::exception& error) {
            std::cerr << "orlet-process: " << error.what() << '\n';
            return 1;
        }

    // Whatever a plug-in prints goes to standard error, so standard output never mixes with the
    // device's own output.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // Programs a plug-in starts (the registry tool, grep) must not hold the socket, or the device
    // would not see this process end.
    fcntl(ipcFd, F_SETFD, FD_CLOEXEC);
    sim::ProcessHost host(bundle, root, ipcFd);
    if (!onlyLoadWhy.empty()) host.setLoadPolicy({onlyLoad, onlyLoadWhy, onlyCode});
    return host.serve();
}
