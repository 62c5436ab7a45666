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

int serve(const std::string& file, const std::string& root, int port) {
    sim::DeviceOptions options;
    options.root = root;
    std::vector<std::string> lines;
    if (!file.empty()) {
        std::ifstream input;
        if (file != "-") {
            input.open(file);
            if (!input) {
                std::cerr << "orlet-sim: cannot read " << file << '\n';
                return sim::ExitBadScript;
            }
            options.scriptFolder = std::filesystem::absolute(file).parent_path().string();
        }
        lines = linesOf(file == "-" ? std::cin : input);
    }
    sim::Device device(options);
    sim::ScriptRunner runner(device, std::cout, std::cerr);
    runner.stopWhenSignalled(&sim::stopSignal);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    std::istringstream script(text);
    if (int status = runner.runLines(script); status != sim::ExitSuccess) return status;
    if (!device.booted()) {
        sim::execute(device, "boot");
        lines.push_back("boot");
    }
    sim::LiveServer server(device, lines);
    int bound = server.bind(port);
    std::cerr << "orlet-sim: the device is at http://127.0.0.1:" << bound << "/ (Ctrl-C ends it)"
              << std::endl;
    std::thread watcher([&] {
        while (!sim::stopSignal)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.stop();
    });
    server.run();
    if (!sim::stopSignal)
        sim::stopSignal = SIGTERM; // the server ended of itself: let the watcher go
    watcher.join();
    device.shutDown();
    return sim::ExitSuccess;
}

} // namespace

namespace sim {

int serveLive(const std::string& file, const std::string& root, int port) {
    stopOnSignals();
    try {
        return serve(file, root, port);
    } catch (const ScriptError& error) {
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
