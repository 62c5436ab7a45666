// orlet-process: one simulated process of the device. The device (orlet-sim) starts it and talks to
// it over the socket it passes; this program is not meant to be run by hand.

#include "sim/process/process_host.h"

#include <CLI/CLI.hpp>
#include <fcntl.h>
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
    CLI11_PARSE(app, argc, argv);

    // Whatever a plug-in prints goes to standard error, so standard output never mixes with the
    // device's own output.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // Programs a plug-in starts (the registry tool, grep) must not hold the socket, or the device
    // would not see this process end.
    fcntl(ipcFd, F_SETFD, FD_CLOEXEC);
    return sim::ProcessHost(bundle, root, ipcFd).serve();
}
