// The live device's web API, in process: a booted device behind the server on a port the system
// picks, driven by an HTTP client as the page drives it, its clock ticked by hand.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/live/live_server.h"
#include "sim/script/script_commands.h"
#include "testing/device_folder.h"
#include "testing/files.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Memory this process holds now, in KiB.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

int connectTo(int port) {
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return socket;
}

std::string hostLine(int port) {
    return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

// Clients that begin a request and never end it: each sends a line of its head, another every
// 50 ms, while they last.
class Dribblers {
public:
    Dribblers(int port, int count) {
        for (int i = 0; i < count; ++i) {
            sockets_.push_back(connectTo(port));
            std::string start = "GET /api/state HTTP/1.1\r\n" + hostLine(port);
            ::send(sockets_.back(), start.data(), start.size(), MSG_NOSIGNAL);
        }
        thread_ = std::thread([this] {
            for (int line = 0; !done_; ++line) {
                std::string header = "X-Line-" + std::to_string(line) + ": x\r\n";
                for (int socket : sockets_)
                    ::send(socket, header.data(), header.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~Dribblers() {
        done_ = true;
        thread_.join();
        for (int socket : sockets_)
            ::close(socket);
    }
    // How many of them the server has not closed.
    int open() const {
        int count = 0;
        for (int socket : sockets_) {
            char byte;
            ssize_t got = ::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
            count += got < 0 && errno == EAGAIN;
        }
        return count;
    }

private:
    std::vector<int> sockets_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

// What a connection answers (a conversation) to `head` then `piece` sent `pieces` times, `between`
// apart, then `tail`, read until the server closes it; the client stops sending once an answer
// comes, as a client does, and counts what it sent.
struct Exchange {
    std::string reply;
    std::size_t sent = 0;
};
Exchange converse(int port, const std::string& head, const std::string& piece = "",
                  std::size_t pieces = 0, const std::string& tail = "",
                  std::chrono::milliseconds between = {}) {
    int socket = connectTo(port);
    ::fcntl(socket, F_SETFL, O_NONBLOCK);
    Exchange result;
    std::string pending = head;
    std::size_t offset = 0, left = pieces;
    bool tailSent = false;
    using Clock = std::chrono::steady_clock;
    auto giveUp = Clock::now() + std::chrono::seconds(60);
    auto nextPiece = Clock::now();
    while (Clock::now() < giveUp) {
        if (offset == pending.size() && result.reply.empty() && Clock::now() >= nextPiece) {
            offset = 0;
            nextPiece = Clock::now() + between;
            if (left > 0) {
                pending = piece;
                --left;
            } else if (!tailSent) {
                pending = tail;
                tailSent = true;
            } else {
                pending.clear();
            }
        }
        bool sending = offset < pending.size() && result.reply.empty();
        pollfd ready{socket, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        ::poll(&ready, 1, sending || between.count() == 0 ? 1000 : 5);
        if (ready.revents & POLLOUT) {
            ssize_t sent =
                ::send(socket, pending.data() + offset, pending.size() - offset, MSG_NOSIGNAL);
            if (sent > 0) {
                offset += static_cast<std::size_t>(sent);
                result.sent += static_cast<std::size_t>(sent);
            }
        }
        if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
            char part[4096];
            ssize_t got = ::recv(socket, part, sizeof part, 0);
            if (got <= 0) break;
            result.reply.append(part, static_cast<std::size_t>(got));
        }
    }
    ::close(socket);
    return result;
}

// A body in chunks of at most `size` bytes, as Transfer-Encoding: chunked sends it.
std::string inChunks(const std::string& body, std::size_t size) {
    std::string chunked;
    for (std::size_t at = 0; at < body.size(); at += size) {
        std::string part = body.substr(at, size);
        std::ostringstream length;
        length << std::hex << part.size();
        chunked += length.str() + "\r\n" + part + "\r\n";
    }
    return chunked + "0\r\n\r\n";
}

class LiveServerTest : public ::testing::Test {
protected:
    explicit LiveServerTest(sim::LiveOptions options = {{}, true}) : server(std::move(options)) {}

    void SetUp() override { start({"device profile=iphone6", "boot"}); }
    void TearDown() override {
        server.stop();
        serving.join();
    }

    void start(const std::vector<std::string>& lines) {
        auto device = std::make_unique<sim::Device>();
        for (const std::string& line : lines)
            sim::execute(*device, line);
        port = server.bind(0);
        server.attach(std::move(device), lines);
        serving = std::thread([this] { server.run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_default_headers({{"Origin", origin()}});
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
    httplib::Result post(const char* path, const Json& body) {
        return client->Post(path, body.dump(), "application/json");
    }
    httplib::Result command(const std::string& line, const char* path = "/api/command") {
        return post(path, {{"line", line}});
    }
    void run(std::initializer_list<const char*> lines) {
        for (const char* line : lines) {
            httplib::Result answer = command(line);
            ASSERT_TRUE(answer) << line;
            ASSERT_EQ(answer->status, 200) << line << ": " << answer->body;
        }
    }
    Json ask(const std::string& line) {
        httplib::Result answer = command(line, "/api/query");
        EXPECT_TRUE(answer && answer->status == 200) << line;
        return answer ? Json::parse(answer->body).at("answer") : Json();
    }
    Json state() { return Json::parse(client->Get("/api/state")->body); }
    std::string screen() {
        httplib::Result picture = client->Get("/api/screen.png");
        EXPECT_TRUE(picture && picture->status == 200);
        return picture ? picture->body : "";
    }
    std::string script() { return client->Get("/api/script")->body; }
    bool lowPowerMode() { return ask("show system").at("system").at("lowPowerMode") != 0; }

    sim::LiveServer server;
    int port = 0;
    std::thread serving;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(LiveServerTest, TapThroughTheApiChangesTheScreenAndIsKeptInTheScript) {
    run({"battery level=20", "wait 1"});
    std::string withAlert = screen();
    std::size_t windowsWithAlert = ask("show windows").at("windows").size();
    ASSERT_GT(windowsWithAlert, 0u);

    run({"tap 5,5", "wait 1"});
    EXPECT_NE(screen(), withAlert);
    EXPECT_LT(ask("show windows").at("windows").size(), windowsWithAlert);

    EXPECT_EQ(script(),
              "device profile=iphone6\nboot\nbattery level=20\nwait 1\ntap 5,5\nwait 1\n");
    httplib::Result page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("/api/command"), std::string::npos);
    httplib::Result icon = client->Get("/favicon.ico");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->status, 200);
    EXPECT_EQ(icon->get_header_value("Content-Type"), "image/svg+xml");
}

// A request another site's page makes from the user's browser, or one reaching the port under
// another name (DNS rebinding), is refused before it touches the device.
TEST_F(LiveServerTest, RefusesForeignOriginsAndHosts) {
    struct Case {
        const char* name;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"foreign origin", {{"Origin", "http://evil.example"}}, 403},
        {"own host under https", {{"Origin", "https://127.0.0.1:" + std::to_string(port)}}, 403},
        {"foreign port", {{"Origin", "http://127.0.0.1:1"}}, 403},
        {"null origin", {{"Origin", "null"}}, 403},
        {"foreign host", {{"Host", "evil.example:" + std::to_string(port)}}, 403},
        {"own origin", {{"Origin", origin()}}, 200},
        {"localhost", {{"Origin", "http://localhost:" + std::to_string(port)}}, 200},
        {"no origin (not a browser)", {}, 200},
    };
    for (const Case& test : cases) {
        httplib::Client plain("127.0.0.1", port);
        httplib::Result answer = plain.Post("/api/command", test.headers,
                                            R"({"line":"lowpower on"})", "application/json");
        ASSERT_TRUE(answer) << test.name;
        EXPECT_EQ(answer->status, test.status) << test.name;
        EXPECT_EQ(lowPowerMode(), test.status == 200) << test.name;
        run({"lowpower off"});
    }
}

// The page gives no file paths and one line a request; bad lines, queries and profiles answer
// why, in the script's own words, and are not kept.
TEST_F(LiveServerTest, RefusesPathsAndBadLines) {
    ScratchFolder folder{"live"};
    fs::path picture = folder / "picture.png";
    struct Case {
        std::string body;
        const char* path;
        std::string error; // the start of the message, when it matters
    } cases[] = {
        {Json{{"line", "screenshot " + picture.string()}}.dump(), "/api/command", ""},
        {R"({"line":"prefs-raw /etc/passwd"})", "/api/command", ""},
        {R"({"line":"lowpower on\nscreenshot /tmp/x.png"})", "/api/command", ""},
        {R"({"line":"frobnicate"})", "/api/command", "unknown command frobnicate"},
        {R"({"line":"tap"})", "/api/command", "usage: tap"},
        {R"({"line":"lowpower on"})", "/api/query", "expected show QUERY"},
        {R"({"line":"show nothing"})", "/api/query", "unknown query nothing (one of log,"},
        {R"({"line":"show view"})", "/api/query", "usage: show view ID"},
        {Json{{"line", "lowpower " + std::string(sim::LiveServer::longestLine, 'x')}}.dump(),
         "/api/command", "a line from the page holds at most 8192 bytes"},
        {R"(not json)", "/api/command", ""},
        {R"({"line":7})", "/api/command", ""},
        {R"({"profile":"iphone99"})", "/api/boot", "unknown profile iphone99"},
        {R"({"profile":["iphone6"]})", "/api/boot", "expected {\"profile\": NAME}"},
        {R"({"rate":7})", "/api/clock", "the clock runs at 0 (paused), 1, 10 or 60"},
        {R"({"rate":1e300})", "/api/clock", "expected {\"rate\""},
    };
    for (const Case& test : cases) {
        httplib::Result answer = client->Post(test.path, test.body, "application/json");
        ASSERT_TRUE(answer) << test.body;
        EXPECT_EQ(answer->status, 400) << test.body;
        Json reply = Json::parse(answer->body);
        ASSERT_TRUE(reply.contains("error")) << test.body;
        EXPECT_EQ(reply.at("error").get<std::string>().rfind(test.error, 0), 0u)
            << test.body << ": " << reply.at("error");
    }
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_FALSE(lowPowerMode());
    EXPECT_EQ(script(), "device profile=iphone6\nboot\n");
    EXPECT_EQ(state().at("device").at("machine"), "iPhone7,2");
}

// Every query of the menu answers with its argument typed in.
TEST_F(LiveServerTest, AnswersEveryQueryWithItsArgument) {
    run({"battery level=20", "wait 1"});
    EXPECT_EQ(ask("show view titleLabel").at("view").at("text"), "Low Battery");
    EXPECT_EQ(ask("show panel").at("panel"), nullptr);
    EXPECT_EQ(ask("show log in=com.apple.springboard").at("log").at(0).at("process"),
              "com.apple.springboard");
    EXPECT_EQ(ask("show packages").at("packages").at(0).at("package"), "com.brennix.orlet");
    EXPECT_EQ(state().at("packages"),
              Json::parse(R"([{"package":"com.brennix.orlet","version":"1.0.0"}])"));
}

// A banner pulled down on iOS 9 hangs the notification extension's panel under it.
class LiveBannerTest : public LiveServerTest {
protected:
    static constexpr const char* booting[] = {"device profile=iphone6",
                                              "prefs bannerMode=1 pullDown=true", "boot"};
    void SetUp() override { start({std::begin(booting), std::end(booting)}); }
};

// The page's picture is the one `screenshot` draws for the same lines, pixel for pixel, with the
// panel the extension shows, which SpringBoard alone does not draw.
TEST_F(LiveBannerTest, ThePictureIsWhatAScreenshotDraws) {
    std::vector<std::string> lines = {"battery level=20", "wait 0.5", "pulldown"};
    for (const std::string& line : lines)
        ASSERT_EQ(command(line)->status, 200) << line;
    std::string page = screen();

    ScratchFolder folder{"live-picture"};
    sim::Device device;
    for (const char* line : booting)
        sim::execute(device, line);
    for (const std::string& line : lines)
        sim::execute(device, line);
    fs::path file = folder / "screenshot.png";
    sim::execute(device, "screenshot " + file.string());
    EXPECT_EQ(page, fileText(file)) << "the page's picture differs from the screenshot";
    fs::remove(file);

    // A finger dragged across the panel's slider reaches it in the extension, by the same
    // hit-testing as a tap, and Orlet in SpringBoard sets the brightness.
    run({"drag 100,140 300,140"});
    EXPECT_NEAR(ask("show system").at("system").at("brightness").get<double>(), 0.848571, 1e-6);
    EXPECT_NE(screen(), page);
    EXPECT_EQ(ask("show view brightnessSlider in=com.apple.mobilesms.notification")
                  .at("view")
                  .at("tracking"),
              false);
}

// A tap where nothing reacts, such as the wallpaper or an icon of the home screen, does nothing
// and is no error.
TEST_F(LiveServerTest, ATapOnNothingIsNoError) {
    std::string before = screen();
    std::uint64_t generation = state().at("generation");
    run({"tap 40,120", "tap 200,300", "drag 10,400 300,400"});
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(state().at("generation"), generation);
    EXPECT_EQ(script(), "device profile=iphone6\nboot\ntap 40,120\ntap 200,300\ndrag 10,400 "
                        "300,400\n");
}

// The controls show what the device holds; the picture's generation moves only when the screen
// changed, so a page fetches no picture while nothing moves.
TEST_F(LiveServerTest, StateFollowsTheDeviceAndThePictureItsChanges) {
    Json first = state();
    EXPECT_EQ(first.at("battery").at("level"), 100);
    EXPECT_EQ(first.at("clock").at("rate"), 0);
    for (int i = 0; i < 5; ++i)
        server.tick(); // paused
    EXPECT_EQ(state().at("clock").at("seconds"), first.at("clock").at("seconds"));

    run({"battery level=20 charging=yes", "wait 1", "lowpower on", "rotate 3"});
    Json now = state();
    EXPECT_EQ(now.at("battery").at("level"), 20);
    EXPECT_EQ(now.at("battery").at("charging"), true);
    EXPECT_EQ(now.at("lowPowerMode"), true);
    EXPECT_EQ(now.at("orientation"), 3);
    EXPECT_EQ(now.at("locked"), false);
    EXPECT_GT(now.at("generation"), first.at("generation"));

    run({"rotate 1", "wait 1", "press home", "wait 1"});
    std::uint64_t settled = state().at("generation");
    httplib::Result picture = client->Get("/api/screen.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->get_header_value("X-Generation"), std::to_string(settled));
    run({"wait 1"}); // nothing moves within the minute
    EXPECT_EQ(state().at("generation"), settled);
    run({"lock"});
    EXPECT_EQ(state().at("locked"), true);
    EXPECT_GT(state().at("generation"), settled);
}

// The clock's time enters the script as one `wait` between two lines of the user's, merged as it
// grows; the saved script, run by `orlet-sim run`, ends where the session did: the same system,
// windows and picture.
TEST_F(LiveServerTest, ASavedSessionReplaysExactly) {
    // The clock's timer runs only for an open page, one that asks for /api/state: this test
    // ticks it by hand.
    double booted = server.state().at("clock").at("seconds");
    ASSERT_EQ(post("/api/clock", {{"rate", 10}})->status, 200);
    for (int i = 0; i < 12; ++i)
        server.tick();
    run({"battery level=20"});
    for (int i = 0; i < 3; ++i)
        server.tick();
    run({"tap 5,5"});
    ASSERT_EQ(post("/api/clock", {{"rate", 1}})->status, 200);
    for (int i = 0; i < 7; ++i)
        server.tick();
    run({"prefs bannerMode=1", "battery level=15"});
    ASSERT_EQ(post("/api/clock", {{"rate", 60}})->status, 200);
    server.tick();
    ASSERT_EQ(post("/api/clock", {{"rate", 0}})->status, 200);
    server.tick();

    std::string saved = script();
    EXPECT_EQ(saved, "device profile=iphone6\nboot\nwait 12\nbattery level=20\nwait 3\ntap 5,5\n"
                     "wait 0.7\nprefs bannerMode=1\nbattery level=15\nwait 6\n");
    EXPECT_NEAR(server.state().at("clock").at("seconds").get<double>() - booted, 21.7, 1e-9);

    ScratchFolder folder{"live-replay"};
    {
        std::ofstream file(folder / "session.sim");
        file << saved << "show system\nshow windows\nscreenshot replay.png\n";
    }
    std::string command =
        "cd '" + folder.string() + "' && '" ORLET_SIM "' run session.sim >replay.out 2>replay.err";
    ASSERT_EQ(std::system(command.c_str()), 0) << fileText(folder / "replay.err");
    std::vector<std::string> printed = linesOf(fileText(folder / "replay.out"));
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(Json::parse(printed[0]), ask("show system"));
    EXPECT_EQ(Json::parse(printed[1]), ask("show windows"));
    EXPECT_EQ(fileText(folder / "replay.png"), screen());
    for (const char* file : {"session.sim", "replay.out", "replay.err", "replay.png"})
        fs::remove(folder / file);
}

// The page can boot another device: the session starts again from it.
TEST_F(LiveServerTest, BootsAnotherProfile) {
    run({"lowpower on"});
    httplib::Result answer = post("/api/boot", {{"profile", "ipadair2"}});
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    Json now = state();
    EXPECT_EQ(now.at("screen"), Json::array({768, 1024}));
    EXPECT_EQ(now.at("device").at("idiom"), "pad");
    EXPECT_EQ(now.at("lowPowerMode"), false);
    EXPECT_EQ(script(), "device profile=ipadair2\nboot\n");
    EXPECT_EQ(ask("show system").at("system").at("lowPowerMode"), 0);
}

// Slow clients and idle connections hold no request up: the state answers at once beside them.
// A large body is refused before it is read into memory.
TEST_F(LiveServerTest, HoldsUpUnderSlowClientsAndLargeBodies) {
    auto connectTo = [this] { return ::connectTo(port); };
    // The page's own connection is open before the others come, as a page's is.
    client->set_keep_alive(true);
    ASSERT_TRUE(client->Get("/api/state"));
    std::vector<int> idle, slow;
    for (int i = 0; i < 40; ++i)
        idle.push_back(connectTo());
    std::string request = "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nContent-Length: 100\r\n\r\n";
    for (int i = 0; i < 14; ++i)
        slow.push_back(connectTo());
    for (std::size_t sent = 0; sent < 6; ++sent) {
        for (int socket : slow)
            ASSERT_EQ(::send(socket, request.data() + sent, 1, MSG_NOSIGNAL), 1);
        auto start = std::chrono::steady_clock::now();
        httplib::Result answer = client->Get("/api/state");
        auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        // Stalled, it would wait for the slow clients' timeouts, five seconds and more.
        EXPECT_LT(took, std::chrono::seconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    for (int socket : idle)
        ::close(socket);
    for (int socket : slow)
        ::close(socket);

    // 100 MiB sent from one small buffer: what grows is the server's memory alone.
    long before = residentKilobytes();
    for (int i = 0; i < 3; ++i) {
        int socket = connectTo();
        std::string head = "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nContent-Type: application/json\r\n" +
                           "Content-Length: 104857600\r\n\r\n";
        ASSERT_EQ(::send(socket, head.data(), head.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(head.size()));
        std::string chunk(64 * 1024, ' ');
        for (int sent = 0; sent < 1600; ++sent)
            if (::send(socket, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) break;
        std::string reply;
        char part[4096];
        // Until the answer's JSON ends, or the server closes the connection.
        for (ssize_t got; reply.empty() || reply.back() != '}';) {
            if ((got = ::recv(socket, part, sizeof part, 0)) <= 0) break;
            reply.append(part, static_cast<std::size_t>(got));
        }
        ::close(socket);
        EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
        EXPECT_NE(reply.find("a request's body holds at most 65536 bytes"), std::string::npos)
            << reply;
    }
    EXPECT_LT(residentKilobytes() - before, 4 * 1024) << "the bodies were kept";
    EXPECT_EQ(script(), "device profile=iphone6\nboot\n");
}

// Clients that never finish a request hold no thread: with 200 of them connected and sending,
// and their deadline (10 s) far off, the page's state and commands are answered, each on a new
// connection as a browser opens one, long before the client's 8 s would run out.
TEST_F(LiveServerTest, AnswersThePageBesideManyDribblingClients) {
    Dribblers dribblers(port, 200);
    for (int i = 0; i < 5; ++i) {
        httplib::Client page("127.0.0.1", port);
        page.set_read_timeout(8, 0);
        httplib::Result answer = page.Get("/api/state");
        ASSERT_TRUE(answer) << "no answer beside the dribbling clients";
        EXPECT_EQ(answer->status, 200);
    }
    run({"lowpower on"});
    EXPECT_TRUE(lowPowerMode());
    EXPECT_EQ(dribblers.open(), 200) << "the dribbling clients were closed before their deadline";
}

// A body sent in chunks is capped as one with a length is: up to 64 KiB it is read and run; past
// that it is refused at the cap, unread beyond it and unkept, while the client is still sending.
// Requests sent one after another on a connection, before any answer, are each answered.
TEST_F(LiveServerTest, CapsChunkedBodiesAsBodiesWithALength) {
    std::string head = "POST /api/command HTTP/1.1\r\n" + hostLine(port) +
                       "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    auto padded = [](const std::string& json, std::size_t size) {
        return json + std::string(size - json.size(), ' ');
    };
    struct Case {
        const char* name;
        std::size_t size;
        const char* status;
    } cases[] = {
        {"a small body", 24, "HTTP/1.1 200"},
        {"the cap", sim::LiveServer::longestBody, "HTTP/1.1 200"},
        {"a byte past the cap", sim::LiveServer::longestBody + 1, "HTTP/1.1 413"},
    };
    for (const Case& test : cases) {
        Exchange answer = converse(
            port, head + inChunks(padded(R"({"line":"lowpower on"})", test.size), 1000) +
                      "GET /api/state HTTP/1.1\r\n" + hostLine(port) + "Connection: close\r\n\r\n");
        EXPECT_EQ(answer.reply.rfind(test.status, 0), 0u) << test.name << ": " << answer.reply;
        bool ran = answer.reply.rfind("HTTP/1.1 200", 0) == 0;
        EXPECT_EQ(lowPowerMode(), ran) << test.name;
        // After a run line, the request behind it is answered too; after a refusal the
        // connection ends.
        EXPECT_EQ(answer.reply.find("HTTP/1.1 200", 1) != std::string::npos, ran) << test.name;
        if (!ran) {
            EXPECT_NE(answer.reply.find("a request's body holds at most 65536 bytes"),
                      std::string::npos)
                << answer.reply;
        }
        run({"lowpower off"});
    }

    // 256 MiB offered in chunks of 1 MiB: refused long before it is all sent.
    std::size_t offered = 256u << 20;
    std::string chunk = "100000\r\n" + std::string(1 << 20, ' ') + "\r\n";
    long before = residentKilobytes();
    Exchange answer = converse(port, head, chunk, 256, "0\r\n\r\n");
    EXPECT_EQ(answer.reply.rfind("HTTP/1.1 413", 0), 0u) << answer.reply;
    EXPECT_LT(answer.sent, offered / 4) << "the server read the body on past its cap";
    EXPECT_LT(residentKilobytes() - before, 4 * 1024) << "the body was kept";
    EXPECT_EQ(script(),
              "device profile=iphone6\nboot\nlowpower on\nlowpower off\nlowpower on\nlowpower "
              "off\nlowpower off\n");
}

// The live server with a short deadline for requests.
class LiveDeadlineTest : public LiveServerTest {
protected:
    LiveDeadlineTest() : LiveServerTest({{}, true, std::chrono::milliseconds(200)}) {}
};

// A request whose head or body is still coming at its deadline is answered 408 and closed,
// however steadily its client sends; one that arrives whole is served as ever.
TEST_F(LiveDeadlineTest, ClosesARequestNotWholeByItsDeadline) {
    std::string drip = "X-Drip: x\r\n";
    struct Case {
        const char* name;
        std::string head, piece;
    } cases[] = {
        {"a head", "GET /api/state HTTP/1.1\r\n" + hostLine(port), drip},
        {"a body",
         "POST /api/command HTTP/1.1\r\n" + hostLine(port) + "Content-Length: 60000\r\n\r\n",
         std::string(10, ' ')},
    };
    for (const Case& test : cases) {
        // 6000 pieces 20 ms apart would take two minutes.
        Exchange answer =
            converse(port, test.head, test.piece, 6000, "", std::chrono::milliseconds(20));
        EXPECT_EQ(answer.reply.rfind("HTTP/1.1 408", 0), 0u) << test.name << ": " << answer.reply;
        EXPECT_LT(answer.sent, test.head.size() + 6000 * test.piece.size()) << test.name;
    }
    EXPECT_EQ(state().at("device").at("machine"), "iPhone7,2");
}

// The port is the server's own: a second one on it is refused with the reason, before any device.
TEST_F(LiveServerTest, ThePortIsItsOwn) {
    sim::LiveServer second;
    try {
        second.bind(port);
        FAIL() << "a second server listened on the port";
    } catch (const sim::ScriptError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot listen on 127.0.0.1:" + std::to_string(port) + ": it is in use");
    }
}

// A phone's saved battery and a recording name files of this machine: the page reads and writes
// none, whatever the device's phase.
TEST_F(LiveServerTest, RefusesSavedBatteriesAndRecordings) {
    ScratchFolder folder{"live"};
    fs::path recording = folder / "screen.webp";
    for (const std::string& line :
         {std::string("device battery-status=/etc/passwd"),
          std::string("device model=iPhone9,1 battery-registry=x.txt"),
          "record start " + recording.string(), std::string("record stop")}) {
        httplib::Result answer =
            client->Post("/api/command", nlohmann::json{{"line", line}}.dump(), "application/json");
        ASSERT_TRUE(answer) << line;
        EXPECT_EQ(answer->status, 400) << line;
        std::string error = nlohmann::json::parse(answer->body).value("error", "");
        EXPECT_NE(error.find("of this machine: use a script"), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(recording));
}

} // namespace

namespace {

// `orlet-sim serve` as the user runs it, with its temporary device in a folder of the test's.
class ServeProcess {
public:
    explicit ServeProcess(const fs::path& temporary) {
        int errors[2];
        EXPECT_EQ(::pipe2(errors, O_CLOEXEC), 0);
        std::vector<std::string> variables = {"TMPDIR=" + temporary.string()};
        for (char** variable = environ; *variable; ++variable)
            if (std::string(*variable).rfind("TMPDIR=", 0) != 0) variables.push_back(*variable);
        std::vector<char*> environment;
        for (std::string& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
        const char* arguments[] = {ORLET_SIM, "serve", "--port", "0", "--paused", nullptr};
        EXPECT_EQ(posix_spawn(&pid_, ORLET_SIM, &actions, nullptr,
                              const_cast<char* const*>(arguments), environment.data()),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(errors[1]);
        // "orlet-sim: the device is at http://127.0.0.1:PORT/ (Ctrl-C ends it)"
        std::string line;
        for (char byte; line.find('\n') == std::string::npos && ::read(errors[0], &byte, 1) == 1;)
            line += byte;
        ::close(errors[0]);
        std::size_t at = line.find("127.0.0.1:");
        EXPECT_NE(at, std::string::npos) << line;
        if (at != std::string::npos) port_ = std::stoi(line.substr(at + 10));
    }
    ~ServeProcess() {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // The program's wait status once it has ended, or -1 when it goes on for a minute.
    int ended() {
        for (int i = 0; i < 6000; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// SIGINT or SIGTERM ends `serve` while clients go on sending requests that never end: with its
// usual status, and its temporary device removed.
TEST(LiveServeTest, ASignalEndsItWhateverItsClientsDo) {
    for (auto [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        ScratchFolder temporary{"serve-temporary"};
        ServeProcess serve(temporary.path());
        ASSERT_GT(serve.port(), 0);
        ASSERT_FALSE(fs::is_empty(temporary.path())) << "no temporary device";
        Dribblers dribblers(serve.port(), 100);
        httplib::Client page("127.0.0.1", serve.port());
        ASSERT_TRUE(page.Get("/api/state"));
        ASSERT_EQ(::kill(serve.pid(), signal), 0);
        int ended = serve.ended();
        ASSERT_NE(ended, -1) << "signal " << signal << " did not end it";
        EXPECT_TRUE(WIFEXITED(ended)) << "killed by the signal";
        EXPECT_EQ(WEXITSTATUS(ended), status);
        EXPECT_TRUE(fs::is_empty(temporary.path())) << "the temporary device is left behind";
    }
}

} // namespace
