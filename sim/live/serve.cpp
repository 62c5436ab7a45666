/*
 * Runs a live device behind a local web page from start to end, and turns the way it ended into an
 * exit status. The optional script is read whole, the port is bound, and the script then runs on a
 * new device, which is handed to the server together with the lines it ran. The signal flag
 * `stopSignal` ties the phases together: the script runner is given it, and a watcher thread polls
 * it to end the server.
 */
#include "sim/live/serve.h"

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/live/live_server.h"
#include "sim/script/script_commands.h"
#include "sim/script/script_runner.h"
#include "sim/script/stop_signal.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The lines of a script as written, for the live page's saved script.
std::vector<std::string> linesOf(std::istream& script) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(script, line);)
        lines.push_back(line);
    return lines;
}

int serve(const sim::ServeOptions& given) {
    sim::LiveOptions options;
    options.device.root = given.root;
    options.device.confined = given.confined;
    options.paused = given.paused;
    std::vector<std::string> lines;
    if (!given.file.empty()) {
        std::ifstream input;
        if (given.file != "-") {
            input.open(given.file);
            if (!input) {
                std::cerr << "orlet-sim: cannot read " << given.file << '\n';
                return sim::ExitBadScript;
            }
            // Set before the server is built, since the server takes these options for the devices
            // it boots later.
            options.device.scriptFolder =
                std::filesystem::absolute(given.file).parent_path().string();
        }
        lines = linesOf(given.file == "-" ? std::cin : input);
    }
    // The port first: a second server on a port in use starts no device.
    sim::LiveServer server(options);
    int bound = server.bind(given.port);
    auto device = std::make_unique<sim::Device>(options.device);
    sim::ScriptRunner runner(*device, std::cout, std::cerr);
    runner.stopWhenSignalled(&sim::stopSignal);
    if (given.file != "-") runner.setFileName(given.file);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    std::istringstream script(text);
    // A script that fails ends the program with its own status, before any page is served.
    if (int status = runner.runLines(script); status != sim::ExitSuccess) {
        try {
            device->shutDown();
        } catch (const std::exception&) {
            // The script's own failure is what the user is told.
        }
        return status;
    }
    // The added line keeps the saved script complete: replayed, it boots the device at the same
    // point.
    if (!device->booted()) {
        sim::execute(*device, "boot");
        lines.push_back("boot");
    }
    server.attach(std::move(device), lines);
    std::cerr << "orlet-sim: the device is at http://127.0.0.1:" << bound << "/ (Ctrl-C ends it)"
              << std::endl;
    // A signal that came before this thread started is still seen, as the flag stays set; `stop`
    // then keeps `run` from starting.
    std::thread watcher([&] {
        while (!sim::stopSignal)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.stop();
    });
    server.run();
    // Read before the flag is forced below, so a server that ended of itself still answers
    // success, not 128 + SIGTERM.
    int stoppedBy = sim::stopSignal;
    if (!stoppedBy) sim::stopSignal = SIGTERM; // the server ended of itself: let the watcher go
    watcher.join();
    std::unique_ptr<sim::Device> served = server.detach();
    // Counted while the device is still up. With `strict`, findings outrank the signal's status.
    std::size_t findings = served->findings().size();
    served->shutDown(); // a temporary folder goes with the device
    if (given.strict && findings > 0) {
        std::cerr << "orlet-sim: --strict: " << findings
                  << (findings == 1 ? " plug-in or pane" : " plug-ins or panes")
                  << " did not load\n";
        return sim::ExitExpectationFailed;
    }
    // SIGINT, signal 2, gives 130.
    return stoppedBy ? 128 + stoppedBy : sim::ExitSuccess;
}

} // namespace

namespace sim {

int serveLive(const ServeOptions& options) {
    stopOnSignals();
    try {
        return serve(options);
    } catch (const ScriptError& error) {
        // A bad script or a refusal gives the bad-start status; other exceptions fall through to
        // the device's failure.
        std::cerr << "orlet-sim: " << error.what() << '\n';
        return ExitBadScript;
    } catch (const Refusal& refusal) {
        std::cerr << "orlet-sim: " << refusal.what() << '\n';
        return ExitBadScript;
    } catch (const std::exception& error) {
        std::cerr << "orlet-sim: " << error.what() << '\n';
        return ExitDeviceFailed;
    }
}

} // namespace sim
