// orlet-live: the device behind a local web page. `orlet-sim serve` becomes this program, with the
// options it was given; see orlet-sim serve --help.

#include "sim/errors.h"
#include "sim/live/serve.h"

#include <CLI/CLI.hpp>
#include <malloc.h>

int main(int argc, char** argv) {
    // The server's many threads mostly wait; each would otherwise keep a heap of its own for the
    // pictures and answers it once held, and a page left open would grow the program's memory.
    mallopt(M_ARENA_MAX, 2);
    CLI::App app{"orlet-live: runs a device behind a web page on 127.0.0.1 (orlet-sim serve "
                 "starts it)"};
    sim::ServeOptions options;
    app.add_option("FILE", options.file, "A script to run first (- for standard input)");
    app.add_option("--port", options.port, "The port to listen on (0: one the system picks)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--root", options.root, "Lay the device out in DIR and keep it afterwards")
        ->type_name("DIR");
    app.add_flag("--paused", options.paused, "Start with the device's clock stopped");
    app.add_flag("--strict", options.strict, "End with status 1 when a plug-in did not load");
    bool noSandbox = false;
    app.add_flag("--no-sandbox", noSandbox, "Run the device's processes unconfined");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int status = app.exit(error);
        return status == 0 ? 0 : sim::ExitBadScript;
    }
    options.confined = !noSandbox;
    return sim::serveLive(options);
}
