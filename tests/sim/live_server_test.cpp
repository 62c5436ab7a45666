// The live device's web API, in process: a booted device behind the server on a port the system
// picks, driven by an HTTP client as the page drives it, its clock ticked by hand.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/live/live_server.h"
#include "sim/script/script_commands.h"
#include "testing/device_folder.h"
#include "testing/files.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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

class LiveServerTest : public ::testing::Test {
protected:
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

    sim::LiveServer server{sim::LiveOptions{{}, true}};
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
    auto connectTo = [this] {
        int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return socket;
    };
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
