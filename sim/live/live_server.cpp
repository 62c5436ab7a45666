/*
 * Runs one simulated device behind a local HTTP server, so that a browser page can watch and drive
 * it. Handler threads run script lines, boot profiles and draw the screen, while a clock thread
 * started by run advances the device as long as a page keeps asking for the state. deviceMutex_
 * covers the device and the recorded script; stateMutex_ covers the JSON snapshot, the rate, the
 * error and the cached picture, and is taken second wherever both are held. Changes reach the page
 * through refreshState, which rebuilds the snapshot, so /api/state does not wait for the device.
 * bind comes before run, and stop makes run return.
 */
#include "sim/live/live_server.h"

#include "sim/errors.h"
#include "sim/host_files.h"
#include "sim/ipc/profiles.h"
#include "sim/live/connections.h"
#include "sim/live/live_page.h"
#include "sim/script/screen_picture.h"
#include "sim/script/script_commands.h"
#include "sim/script/script_queries.h"
#include "sim/words.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <httplib.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* jsonType = "application/json";
const std::string bodyTooLong =
    "a request's body holds at most " + std::to_string(LiveServer::longestBody) + " bytes";
// Where the page's pictures of the screen are drawn, inside the device's own folder.
constexpr const char* screenFile = ".device/live-screen.png";
constexpr std::uintmax_t largestPicture = 64 * 1024 * 1024;
// A connection with no request begun is closed after this long.
constexpr int idleSeconds = 5;
// A page that asked for the state this recently is open: the clock runs for it.
constexpr auto pageGone = std::chrono::seconds(3);
// The clock's own line in the script is rewritten at most this often.
constexpr auto writeEvery = std::chrono::seconds(1);
// `wait` takes at most nine digits of whole seconds.
constexpr std::int64_t longestWait = 999'999'999'999'999'999LL;

const char* const favicon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">)"
    R"(<rect x="2" y="8" width="24" height="16" rx="3" fill="none" stroke="#e6e6e6" )"
    R"(stroke-width="2.5"/><rect x="27" y="13" width="3" height="6" rx="1" fill="#e6e6e6"/>)"
    R"(<rect x="5.5" y="11.5" width="8" height="9" rx="1" fill="#e0a100"/></svg>)";

// Why a line from the page may not run: it names a file or folder of this machine, which only a
// script on the machine may do.
std::optional<std::string> refusal(const std::vector<std::string>& words) {
    if (words.empty()) return std::nullopt;
    const std::string& command = words.front();
    if (command == "screenshot")
        return "the page shows the screen itself; screenshot FILE belongs in a script";
    if (command == "prefs-raw") return "prefs-raw reads a file of this machine: use a script";
    // A package given by bare name passes; a slash in the word marks it as a path.
    if (command == "install" && words.size() > 1 && words[1].find('/') != std::string::npos)
        return "the page installs no file of this machine: use a script";
    if (command == "record") return "the page writes no file of this machine: use a script";
    if (command == "device")
        for (const std::string& word : words) {
            // rfind with position 0 is a prefix test. "battery=" does not match "battery-status=",
            // since the eighth character differs, so the longer names need the test of their own
            // below.
            if (word.rfind("power-supply=", 0) == 0 || word.rfind("battery=", 0) == 0)
                return "the page reads no folder of this machine: use a script";
            if (word.rfind("battery-status=", 0) == 0 || word.rfind("battery-registry=", 0) == 0)
                return "the page reads no file of this machine: use a script";
        }
    return std::nullopt;
}

void answerJson(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(), jsonType);
}

// The member `key` of a request's JSON body; none when the body is no object or lacks it.
std::optional<nlohmann::json> memberOf(const std::string& text, const char* key) {
    // With exceptions turned off, bad JSON parses to a discarded value, which is no object, so it
    // ends in the same nullopt as a missing key. A key that holds null comes back as a JSON null,
    // and the callers' type checks refuse it.
    nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
    if (!body.is_object() || !body.contains(key)) return std::nullopt;
    return body.at(key);
}

// The line of a request's body {"line": TEXT}; none for anything else.
std::optional<std::string> lineOf(const std::string& body) {
    std::optional<nlohmann::json> line = memberOf(body, "line");
    if (!line || !line->is_string()) return std::nullopt;
    std::string text = line->get<std::string>();
    // One request is one line: a line break would smuggle a second command past the checks.
    if (text.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    return text;
}

// Nanoseconds as `wait` takes them: "12", "0.3".
std::string secondsText(std::int64_t nanoseconds) {
    // Whole seconds first, then the fraction padded to nine places and stripped of trailing zeros.
    // 1'050'000'000 gives "1" and the remainder 50'000'000, padded to "050000000" and cut to "05",
    // hence "1.05". Without the padding it would read "1.5". The argument must not be negative.
    std::string text = std::to_string(nanoseconds / 1'000'000'000);
    if (std::int64_t fraction = nanoseconds % 1'000'000'000) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 9 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

// Why 127.0.0.1:`port` cannot be listened on, in words.
std::string whyNotListening(int port) {
    // The server's bind answers just -1, so the same address is bound once more on a throwaway
    // socket to learn the errno behind the failure.
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return std::strerror(errno);
    int yes = 1;
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The error is saved before the close below, which may set errno itself.
    int failed =
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ? errno : 0;
    ::close(probe);
    // A probe that binds after all (0) leaves no error to report; as the server's own attempt has
    // just failed, the port is called in use then too.
    if (failed == EADDRINUSE || failed == 0) return "it is in use";
    std::string reason = std::strerror(failed);
    // The reason follows a colon in bind's message, so "Permission denied" becomes "permission
    // denied".
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(reason[0]));
    return reason;
}

} // namespace

// rate_ is worked out from options_, not from the parameter, which has been moved from by then;
// options_ must therefore be declared before rate_ in the class.
LiveServer::LiveServer(LiveOptions options)
    : options_(std::move(options)), lastWritten_(Clock::now()), rate_(options_.paused ? 0 : 1) {
    ConnectionLimits limits;
    limits.deadline = options_.requestDeadline;
    limits.idle = std::chrono::seconds(idleSeconds);
    // The same cap is used for judging when a request is whole, for httplib's payload limit below,
    // and in the handlers' own check. They have to agree, or a body that one stage lets through is
    // refused by the next.
    limits.longestBody = longestBody;
    server_ = std::make_unique<ConnectionServer>(limits);
    // The port is this server's alone: no port sharing, which would split the requests between
    // two devices.
    server_->set_socket_options([](int socket) {
        // SO_REUSEADDR lets a restarted server take the port while old connections on it are still
        // in TIME_WAIT.
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // What the replies' Keep-Alive header tells: the connection is closed when idle this long.
    server_->set_keep_alive_timeout(idleSeconds);
    server_->set_keep_alive_max_count(1000); // the page polls on one connection
    server_->set_payload_max_length(longestBody);
    route();
}

// run must have returned before this: it joins the clock thread and the serving threads, which all
// use this object.
LiveServer::~LiveServer() {
    std::lock_guard lock(deviceMutex_);
    device_.reset();
}

// Port 0 lets the system choose. port_ keeps the port actually bound, because ownHost compares
// each request's Host header with it.
int LiveServer::bind(int port) {
    int bound = server_->bind(port);
    if (bound < 0)
        throw ScriptError("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                          whyNotListening(port));
    port_ = bound;
    return bound;
}

void LiveServer::attach(std::unique_ptr<Device> device, std::vector<std::string> script) {
    std::lock_guard lock(deviceMutex_);
    device_ = std::move(device);
    script_ = std::move(script);
    // -1 means that the script's last line was not written by the clock. Time that passes now gets
    // a line of its own, even when the attached script happens to end in a wait.
    lastWaitLine_ = -1;
    unwritten_ = 0;
    // A null device is accepted and leaves the snapshot as it was. A device whose state cannot be
    // read stays attached, with the clock stopped and the error shown to the page.
    if (device_) try {
            refreshState();
        } catch (const std::exception& error) {
            clockFailed(error);
        }
}

// Afterwards device_ is null: ticks do nothing, and lines from the page are answered with "no
// device is running". The snapshot keeps its last content.
std::unique_ptr<Device> LiveServer::detach() {
    std::lock_guard lock(deviceMutex_);
    return std::move(device_);
}

void LiveServer::run() {
    {
        std::lock_guard lock(clockMutex_);
        // A stop that came before run is honoured here, so no clock thread is started that would
        // need joining.
        if (stopping_) return;
    }
    clock_ = std::thread([this] { runClock(); });
    server_->serve();
    {
        std::lock_guard lock(clockMutex_);
        // serve can also return without stop having been called, for instance when nothing was
        // bound. Setting the flag here as well ends the clock thread, on which the join would
        // otherwise hang.
        stopping_ = true;
    }
    clockWake_.notify_all();
    clock_.join();
}

void LiveServer::stop() {
    {
        std::lock_guard lock(clockMutex_);
        // The flag changes under the mutex, so the clock thread cannot test it, find it false and
        // then miss the wake-up that follows.
        stopping_ = true;
    }
    clockWake_.notify_all();
    server_->stop();
}

void LiveServer::runClock() {
    auto next = Clock::now();
    std::unique_lock lock(clockMutex_);
    while (!stopping_) {
        // The next tick is reckoned from the last due time and not from now, so small delays in
        // waking do not add up.
        next += std::chrono::nanoseconds(tickNanoseconds);
        if (next < Clock::now()) next = Clock::now(); // a slow tick is not made up for
        if (clockWake_.wait_until(lock, next, [this] { return stopping_; })) break;
        // clockMutex_ is released during the tick, which may have to wait for the device; stop
        // would otherwise block until the tick was over.
        lock.unlock();
        if (pageOpen()) tick();
        lock.lock();
    }
}

bool LiveServer::pageOpen() const {
    std::lock_guard lock(stateMutex_);
    return Clock::now() - pageSeen_ < pageGone;
}

bool LiveServer::ownHost(const std::string& host) const {
    // The port is part of the comparison: with port_ 8080, "localhost:8080" matches, while
    // "localhost" or another name that resolves to this machine does not.
    std::string port = ":" + std::to_string(port_);
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

bool LiveServer::ownOrigin(const std::string& origin) const {
    return origin.rfind("http://", 0) == 0 && ownHost(origin.substr(7));
}

void LiveServer::tick() {
    int rate;
    {
        // The rate is copied and stateMutex_ released before deviceMutex_ is taken. Holding it
        // across would reverse the order used elsewhere and could deadlock with refreshState.
        std::lock_guard lock(stateMutex_);
        rate = rate_;
    }
    if (rate == 0) return;
    std::lock_guard lock(deviceMutex_);
    if (!device_ || !device_->booted() || device_->hasShutDown()) return;
    // One tick of the wall clock moves the device by rate ticks, so at rate 10 it advances ten
    // tick lengths in one call.
    std::int64_t step = rate * tickNanoseconds;
    try {
        device_->wait(step);
        device_->settle();
        // Counted once both calls have returned, so a step that throws is not recorded in the
        // script.
        unwritten_ += step;
        if (Clock::now() - lastWritten_ >= writeEvery) writeElapsedTime();
        refreshState();
    } catch (const std::exception& error) {
        clockFailed(error);
    }
}

// Stops the clock and keeps the message for the page. It takes stateMutex_, so a caller may hold
// deviceMutex_ but not this one. The snapshot is patched in place, because a full refresh may be
// the very thing that failed.
void LiveServer::clockFailed(const std::exception& error) {
    std::lock_guard lock(stateMutex_);
    rate_ = 0;
    error_ = error.what();
    state_["clock"]["rate"] = 0;
    state_["error"] = error_;
}

std::string LiveServer::setClockRate(int rate) {
    if (std::find(std::begin(clockRates), std::end(clockRates), rate) == std::end(clockRates))
        return "the clock runs at 0 (paused), 1, 10 or 60 times the wall clock";
    std::lock_guard lock(stateMutex_);
    // After a failure the clock can be set to 0 but not started again until bootProfile has
    // brought up a new device and cleared error_.
    if (!error_.empty() && rate != 0) return "the clock stopped: " + error_;
    rate_ = rate;
    state_["clock"]["rate"] = rate;
    return "";
}

// Turns the time counted in unwritten_ into script text; the caller holds deviceMutex_. Successive
// stretches grow one line: after "wait 1", another 500'000'000 ns makes it "wait 1.5". This keeps
// a long idle session from adding a line each second.
void LiveServer::writeElapsedTime() {
    lastWritten_ = Clock::now();
    if (unwritten_ == 0) return;
    // When lastWaitLine_ is not -1 it holds the nanoseconds of the script's last line, which is
    // what makes replacing back() correct. Subtracting from the limit avoids an overflowing sum; a
    // total past the limit starts a new line.
    if (lastWaitLine_ >= 0 && lastWaitLine_ <= longestWait - unwritten_) {
        lastWaitLine_ += unwritten_;
        script_.back() = "wait " + secondsText(lastWaitLine_);
    } else {
        lastWaitLine_ = unwritten_;
        script_.push_back("wait " + secondsText(unwritten_));
    }
    unwritten_ = 0;
}

void LiveServer::keepLine(const std::string& line) {
    // The time that passed before the command is written ahead of it, so a replay reaches the
    // command at the same device time.
    writeElapsedTime();
    script_.push_back(line);
    // The last line is now the user's. Even if it is a wait, the clock must not merge its time
    // into it.
    lastWaitLine_ = -1;
}

// Rebuilds the whole snapshot from the device. The caller holds deviceMutex_ and must not hold
// stateMutex_, which is taken further down, after the queries, so that readers of the old snapshot
// are not held up by them. If a query throws, the old snapshot stays in place.
void LiveServer::refreshState() {
    nlohmann::json system = device_->query(Device::springBoard, requests::Inspect{"system"});
    nlohmann::json sceneObject = screenScene(*device_);
    std::array<double, 2> pictured = pictureSize(sceneObject);
    std::string scene = sceneObject.dump();
    const platform::Profile& profile = device_->profile();
    nlohmann::json installed = device_->packages().toJson();
    nlohmann::json packages = nlohmann::json::array();
    for (const nlohmann::json& package : installed.at("packages"))
        packages.push_back(
            {{"package", package.at("package")}, {"version", package.at("version")}});
    const nlohmann::json& battery = system.at("battery");
    std::lock_guard lock(stateMutex_);
    // The generation rises when the scene's text differs from the last one, not at every refresh.
    // A clock that ticks over an unchanged screen therefore leaves the cached picture valid.
    if (scene != scene_) {
        scene_ = std::move(scene);
        ++generation_;
    }
    state_ = {
        {"generation", generation_},
        {"booted", device_->booted()},
        {"screen", {pictured[0], pictured[1]}},
        {"device",
         {{"machine", profile.machine},
          {"system", profile.systemVersion},
          {"idiom", profile.idiom}}},
        {"clock",
         {{"rate", rate_},
          {"seconds", static_cast<double>(device_->now()) / 1e9},
          {"time", system.at("clock")}}},
        {"battery",
         {{"level", battery.is_object() ? battery.at("level") : nlohmann::json()},
          {"charging", battery.is_object() ? battery.at("onAC") : nlohmann::json()}}},
        {"lowPowerMode", system.at("lowPowerMode") != 0},
        {"locked", system.at("locked")},
        {"orientation", system.at("orientation")},
        {"brightness", system.at("brightness")},
        {"packages", packages},
        {"script", script_},
        {"error", error_.empty() ? nlohmann::json() : nlohmann::json(error_)},
    };
}

nlohmann::json LiveServer::state() const {
    std::lock_guard lock(stateMutex_);
    return state_;
}

// Runs one line under deviceMutex_ and answers an object with either "answer" or "error". The
// cheap checks (length, splitting, allowed commands) come before the lock, so a refused line does
// not wait for a running tick. With keep set, the line is the user's and goes into the script.
nlohmann::json LiveServer::runLine(const std::string& line, bool keep) {
    if (line.size() > longestLine)
        return {{"error", "a line from the page holds at most " + std::to_string(longestLine) +
                              " bytes, not " + std::to_string(line.size())}};
    std::vector<std::string> words;
    try {
        words = splitWords(line);
    } catch (const ScriptError& error) {
        return {{"error", error.what()}};
    }
    // The page's own queries (the log, the query pane) are not the user's doing and stay out of
    // the script.
    if (!keep && (words.empty() || words.front() != "show"))
        return {{"error", "expected show QUERY"}};
    if (std::optional<std::string> why = refusal(words)) return {{"error", *why}};
    std::lock_guard lock(deviceMutex_);
    if (!device_) return {{"error", "no device is running"}};
    nlohmann::json reply;
    try {
        std::optional<nlohmann::json> answer = execute(*device_, words);
        // Reached when execute did not throw, so a failing line stays out of the script and cannot
        // break a later replay. A blank line is not recorded either.
        if (keep && !words.empty()) keepLine(line);
        reply = {{"answer", answer ? *answer : nlohmann::json()}};
    } catch (const std::exception& error) {
        reply = {{"error", error.what()}};
    }
    // Done after a failed line too, since it may have changed the device before it threw. A
    // failure to refresh stops the clock but does not alter the reply about the line itself.
    if (keep) try {
            refreshState();
        } catch (const std::exception& error) {
            clockFailed(error);
        }
    return reply;
}

std::string LiveServer::bootProfile(const std::string& profile) {
    std::vector<std::string> words = {"device", "profile=" + profile};
    const ScriptCommand* command = findScriptCommand("device");
    try {
        // The profile is checked before the running device is touched, so an unknown name returns
        // an error and leaves the present session as it was.
        command->parse(*command, {words[1]});
    } catch (const ScriptError& error) {
        return error.what();
    }
    std::lock_guard lock(deviceMutex_);
    try {
        if (device_ && !device_->hasShutDown()) device_->shutDown();
    } catch (const std::exception&) {
        // The device is replaced whatever its processes did at the end.
    }
    // The old device is gone before the new one is made. If the new one then fails to boot,
    // device_ stays null and lines are refused until a later boot succeeds.
    device_.reset();
    try {
        auto fresh = std::make_unique<Device>(options_.device);
        execute(*fresh, words);
        execute(*fresh, "boot");
        device_ = std::move(fresh);
    } catch (const std::exception& error) {
        std::string message = error.what();
        clockFailed(error);
        return message;
    }
    // The recording starts afresh with the two lines that reproduce this device; time counted for
    // the old one is dropped with its script.
    script_ = {words[0] + " " + words[1], "boot"};
    lastWaitLine_ = -1;
    unwritten_ = 0;
    {
        std::lock_guard state(stateMutex_);
        // rate_ is left alone. After a failure it is still 0, so the new device stays paused until
        // a rate is set.
        error_.clear();
    }
    try {
        refreshState();
    } catch (const std::exception& error) {
        clockFailed(error);
        return error.what();
    }
    return "";
}

std::string LiveServer::script() {
    std::lock_guard lock(deviceMutex_);
    // Time not yet written is flushed first, so the downloaded script reaches the present moment.
    // Only the snapshot's script member is then replaced, as the device itself has not changed.
    writeElapsedTime();
    {
        std::lock_guard state(stateMutex_);
        state_["script"] = script_;
    }
    std::string text;
    for (const std::string& line : script_)
        text += line + "\n";
    return text;
}

std::string LiveServer::screenPicture(std::uint64_t& generation) {
    {
        std::lock_guard lock(stateMutex_);
        // The cached picture serves as long as its generation is current, without taking
        // deviceMutex_. The lock is dropped before drawing, because deviceMutex_ has to come first
        // when both are held.
        if (!picture_.empty() && pictureGeneration_ == generation_) {
            generation = pictureGeneration_;
            return picture_;
        }
    }
    std::lock_guard lock(deviceMutex_);
    if (!device_) throw DeviceFailure("no device is running");
    fs::path file = device_->root().path() / screenFile;
    drawScreen(*device_, file);
    std::vector<std::uint8_t> bytes = readRegularFile(file, largestPicture);
    std::error_code ignored;
    fs::remove(file, ignored);
    std::lock_guard state(stateMutex_);
    picture_.assign(bytes.begin(), bytes.end());
    // generation_ changes in refreshState alone, whose callers hold deviceMutex_ as this method
    // does. It is therefore still the value it had when the drawing began, and labels the picture
    // correctly.
    pictureGeneration_ = generation = generation_;
    return picture_;
}

// Registers a POST handler that receives the complete body as a string. Reading and refusing are
// settled here, so the given function runs only for a body that arrived whole and within the cap.
void LiveServer::post(const char* path,
                      std::function<void(const std::string& body, httplib::Response&)> answer) {
    server_->Post(path,
                  [answer = std::move(answer)](const httplib::Request&, httplib::Response& response,
                                               const httplib::ContentReader& read) {
                      // However the body comes (by its length or in chunks), no more of it than the
                      // cap is read or kept: past it the request is refused and its connection
                      // ends.
                      std::string body;
                      bool tooLong = false;
                      bool whole = read([&](const char* data, std::size_t size) {
                          // body never grows past longestBody, so the subtraction cannot wrap. A
                          // piece that fills the cap exactly is still taken; one byte more is
                          // refused.
                          if (size > longestBody - body.size()) {
                              tooLong = true;
                              return false;
                          }
                          body.append(data, size);
                          return true;
                      });
                      if (!whole || tooLong) {
                          ConnectionServer::endAfterReply();
                          // httplib may refuse the body by its own limit before the callback sees
                          // the excess. It sets 413 then, which gets the same message.
                          if (tooLong || response.status == 413)
                              return answerJson(response, 413, {{"error", bodyTooLong}});
                          return answerJson(response, 400,
                                            {{"error", "the request's body did not arrive whole"}});
                      }
                      answer(body, response);
                  });
}

void LiveServer::route() {
    server_->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            // A request answered here leaves its body unread: its connection ends with it.
            bool foreign =
                !ownHost(request.get_header_value("Host")) ||
                (request.has_header("Origin") && !ownOrigin(request.get_header_value("Origin")));
            // A missing Origin is accepted, since browsers leave it out of plain page loads; a
            // wrong Host is refused whatever the Origin says.
            if (foreign) {
                ConnectionServer::endAfterReply();
                answerJson(response, 403, {{"error", "this device answers its own page only"}});
                return httplib::Server::HandlerResponse::Handled;
            }
            // A body said to be too long is refused before a byte of it is read.
            std::string length = request.get_header_value("Content-Length");
            std::uint64_t size = 0;
            auto parsed = std::from_chars(length.data(), length.data() + length.size(), size);
            // A length with too many digits for 64 bits is out of range and so too long. A missing
            // or unreadable one passes here and is left to the counting reader in post.
            if (parsed.ec == std::errc::result_out_of_range ||
                (parsed.ec == std::errc() && size > longestBody)) {
                ConnectionServer::endAfterReply();
                answerJson(response, 413, {{"error", bodyTooLong}});
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Replies made by the handlers carry a body and are left alone. Without this return, an
        // ordinary 400 for a mistyped command would also close the page's connection.
        if (!response.body.empty()) return;
        // httplib's own refusals (a bad request line or head, a body it would not read) may
        // leave bytes of the request unread, which no later request may be parsed from.
        ConnectionServer::endAfterReply();
        if (response.status == 413)
            answerJson(response, 413, {{"error", bodyTooLong}});
        else if (response.status == 404)
            answerJson(response, 404, {{"error", "no such page"}});
    });
    server_->Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(livePage, "text/html; charset=utf-8");
    });
    for (const char* path : {"/favicon.svg", "/favicon.ico"})
        server_->Get(path, [](const httplib::Request&, httplib::Response& response) {
            response.set_content(favicon, "image/svg+xml");
        });
    server_->Get("/api/screen.png", [this](const httplib::Request&, httplib::Response& response) {
        try {
            std::uint64_t generation = 0;
            response.set_content(screenPicture(generation), "image/png");
            response.set_header("Cache-Control", "no-store");
            // Matches the "generation" member of the state, so a client can tell which snapshot
            // the picture belongs to.
            response.set_header("X-Generation", std::to_string(generation));
        } catch (const std::exception& error) {
            answerJson(response, 500, {{"error", error.what()}});
        }
    });
    // The page asks for the state while it is open: the clock runs for it.
    server_->Get("/api/state", [this](const httplib::Request&, httplib::Response& response) {
        {
            // The lock ends with this block because state() takes the same mutex again.
            std::lock_guard lock(stateMutex_);
            pageSeen_ = Clock::now();
        }
        answerJson(response, 200, state());
    });
    server_->Get("/api/catalog", [](const httplib::Request&, httplib::Response& response) {
        nlohmann::json commands = nlohmann::json::array();
        for (const ScriptCommand& command : scriptCommands())
            commands.push_back(
                {{"name", command.name}, {"usage", command.usage}, {"summary", command.summary}});
        nlohmann::json queries = nlohmann::json::array();
        for (const ScriptQuery& query : scriptQueries())
            queries.push_back({{"name", query.name},
                               {"usage", query.usage},
                               {"arguments", query.arguments},
                               {"options", query.options}});
        nlohmann::json profiles = nlohmann::json::array();
        for (const NamedProfile& profile : namedProfiles())
            profiles.push_back({{"name", profile.name},
                                {"description", profile.description},
                                {"machine", profile.profile.machine}});
        answerJson(response, 200,
                   {{"commands", commands}, {"queries", queries}, {"profiles", profiles}});
    });
    auto lineRoute = [this](bool keep) {
        return [this, keep](const std::string& body, httplib::Response& response) {
            std::optional<std::string> line = lineOf(body);
            if (!line) return answerJson(response, 400, {{"error", "expected {\"line\": TEXT}"}});
            // keep is true for /api/command and false for /api/query. The first also returns the
            // new state, which saves the page a second request; the status is 400 whenever runLine
            // answered with "error".
            nlohmann::json answer = runLine(*line, keep);
            if (keep) answer["state"] = state();
            answerJson(response, answer.contains("error") ? 400 : 200, answer);
        };
    };
    post("/api/command", lineRoute(true));
    post("/api/query", lineRoute(false));
    post("/api/clock", [this](const std::string& body, httplib::Response& response) {
        std::optional<nlohmann::json> rate = memberOf(body, "rate");
        if (!rate || !rate->is_number_integer())
            return answerJson(response, 400, {{"error", "expected {\"rate\": 0, 1, 10 or 60}"}});
        std::int64_t value = rate->get<std::int64_t>();
        // A number outside 0 to 60 is passed on as -1, which setClockRate refuses with its own
        // message. Narrowing it directly could turn it into a valid rate: 4294967297 would become
        // 1.
        std::string error = value < 0 || value > 60 ? setClockRate(-1) : setClockRate(int(value));
        if (!error.empty()) return answerJson(response, 400, {{"error", error}});
        answerJson(response, 200, {{"state", state()}});
    });
    post("/api/boot", [this](const std::string& body, httplib::Response& response) {
        std::optional<nlohmann::json> profile = memberOf(body, "profile");
        if (!profile || !profile->is_string())
            return answerJson(response, 400, {{"error", "expected {\"profile\": NAME}"}});
        std::string error = bootProfile(profile->get<std::string>());
        if (!error.empty()) return answerJson(response, 400, {{"error", error}});
        answerJson(response, 200, {{"state", state()}});
    });
    server_->Get("/api/script", [this](const httplib::Request&, httplib::Response& response) {
        // "attachment" makes the browser save the script as a file instead of showing it.
        response.set_header("Content-Disposition", "attachment; filename=\"orlet-session.sim\"");
        response.set_content(script(), "text/plain; charset=utf-8");
    });
}

} // namespace sim
