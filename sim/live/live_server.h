#pragma once

// The live device behind a local web page: `orlet-sim serve`. The page shows the screen as the
// device draws it and sends what the user does (a click, a drag, a button) as script lines, which
// run through the very command table of scripts; the lines that ran make a script that replays the
// session exactly.
//
// It listens on the loopback address only, answers only requests whose Host is its own address
// and whose Origin, when a browser sends one, is its own page, so that no other site can drive the
// device from a user's browser; and the page gives no file paths (no screenshot to a path, no
// file read into the device).

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace sim {

class Device;

class LiveServer final {
public:
    // `script` holds the lines the device has run already; a saved script starts with them.
    LiveServer(Device& device, std::vector<std::string> script);
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Listens on 127.0.0.1 at `port`, or at a port the system picks for 0; answers the port.
    // Raises DeviceFailure when the port cannot be had.
    int bind(int port);
    // Answers requests until `stop`, from any thread.
    void run();
    void stop();

    // What a line from the page does, answered as the API answers it: {"answer": JSON or null}
    // for a line that ran, {"error": message} otherwise. A command of the user's (`keep`) is kept
    // in the script; a line that is not kept must be a query.
    nlohmann::json runLine(const std::string& line, bool keep);
    // The script of the session so far, one line each.
    std::string script() const;

private:
    void route();
    std::vector<std::uint8_t> screenPicture();
    bool ownHost(const std::string& host) const;
    bool ownOrigin(const std::string& origin) const;

    Device& device_;
    std::vector<std::string> script_;
    mutable std::mutex mutex_; // one request at a time reaches the device
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
};

} // namespace sim
