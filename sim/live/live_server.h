#pragma once

// The live device behind a local web page: `orlet-sim serve`. The page shows the screen as the
// device draws it and sends what the user does (a click, a drag, a button) as script lines, which
// run through the very command table of scripts; the lines that ran make a script that replays the
// session exactly.
//
// While a page is open the device's virtual clock follows the wall clock: the server advances it
// a tenth of a second at a time (ten or sixty times faster when asked, or not at all while
// paused). The time that passed enters the session's script as one `wait S` line between two
// lines of the user's, grown in place as the clock runs, so the saved script replays the very
// same instants.
//
// It listens on the loopback address only, answers only requests whose Host is its own address
// and whose Origin, when a browser sends one, is its own page, so that no other site can drive the
// device from a user's browser; and the page gives no file paths (no screenshot to a path, no
// file read into the device). Requests are bounded: each must arrive whole within a deadline
// (connections.h), while no thread waits for it, and holds a capped body, however it is sent, and
// a capped line; the device is held only while a line, a tick of the clock or a picture runs, and
// the state the page polls is answered without it.

#include "sim/device/device.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Response;
}

namespace sim {

class ConnectionServer;

struct LiveOptions {
    // For each device the page boots.
    DeviceOptions device;
    // The clock starts stopped (`serve --paused`).
    bool paused = false;
    // A request not whole this long after its first byte is answered 408 and its connection
    // closed; a reply not taken in as long ends its connection.
    std::chrono::milliseconds requestDeadline = std::chrono::seconds(10);
};

class LiveServer final {
public:
    // The clock's speeds, in virtual seconds a wall second; 0 is paused.
    static constexpr int clockRates[] = {0, 1, 10, 60};
    // What the clock advances at each tick, a tenth of a second of wall time, at speed 1.
    static constexpr std::int64_t tickNanoseconds = 100'000'000;
    // A body of a request, and a line from the page, hold at most this many bytes.
    static constexpr std::size_t longestBody = 64 * 1024;
    static constexpr std::size_t longestLine = 8 * 1024;

    explicit LiveServer(LiveOptions options = {});
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Listens on 127.0.0.1 at `port`, or at a port the system picks for 0; answers the port.
    // Raises ScriptError ("cannot listen on 127.0.0.1:PORT: it is in use") when the port cannot be
    // had: the port is the user's choice.
    int bind(int port);
    // Hands the server its device, which has run the lines of `script` already (a saved script
    // starts with them).
    void attach(std::unique_ptr<Device> device, std::vector<std::string> script);
    // Takes the device back, to shut it down; the server answers no more lines.
    std::unique_ptr<Device> detach();
    // Answers requests, and runs the clock, until `stop`, from any thread, which ends every
    // connection at once, whatever its client is doing; once stopped, the server does not run
    // again.
    void run();
    void stop();

    // What a line from the page does, answered as the API answers it: {"answer": JSON or null}
    // for a line that ran, {"error": message} otherwise. A command of the user's (`keep`) is kept
    // in the script; a line that is not kept must be a query.
    nlohmann::json runLine(const std::string& line, bool keep);
    // One tick of the clock as the timer runs it, whether or not a page is open.
    void tick();
    // Sets the clock's speed, one of clockRates; answers an error message for another.
    std::string setClockRate(int rate);
    // Replaces the device by a fresh one of the named profile, booted; answers an error message,
    // the script's own, for a profile that does not exist.
    std::string bootProfile(const std::string& profile);
    // The script of the session so far, one line each, the time the clock ran included.
    std::string script();
    // What /api/state answers: the controls' state, the picture's generation, the script. A page
    // asking for it is open, and the clock runs while one is.
    nlohmann::json state() const;

private:
    void route();
    void post(const char* path,
              std::function<void(const std::string& body, httplib::Response&)> answer);
    std::string screenPicture(std::uint64_t& generation);
    bool ownHost(const std::string& host) const;
    bool ownOrigin(const std::string& origin) const;
    void runClock();
    bool pageOpen() const;
    // The calls below want `deviceMutex_` held.
    void keepLine(const std::string& line);
    void writeElapsedTime();
    void refreshState();
    void clockFailed(const std::exception& error);

    LiveOptions options_;
    std::unique_ptr<ConnectionServer> server_;
    int port_ = 0;

    std::mutex deviceMutex_; // one line, tick or picture at a time reaches the device
    std::unique_ptr<Device> device_;
    std::vector<std::string> script_;
    // Virtual time the clock ran that is not in the script yet, and the clock's own `wait` line
    // at the script's end that it grows, if the last line is one.
    std::int64_t unwritten_ = 0;
    std::int64_t lastWaitLine_ = -1; // its nanoseconds, -1 when the last line is the user's
    std::chrono::steady_clock::time_point lastWritten_;
    std::string scene_; // what the picture was last drawn from
    std::string picture_;
    std::uint64_t pictureGeneration_ = 0;

    mutable std::mutex stateMutex_; // guards what follows, never held while the device runs
    nlohmann::json state_;
    std::uint64_t generation_ = 0;
    int rate_ = 1;
    std::string error_; // what stopped the clock
    std::chrono::steady_clock::time_point pageSeen_;

    std::mutex clockMutex_;
    std::condition_variable clockWake_;
    bool stopping_ = false; // `stop` was called: `run` ends, or does not start
    std::thread clock_;
};

} // namespace sim
