// The live device's web API, in process: a booted device behind the server on a port the system
// picks, driven by an HTTP client as the page drives it.

#include "sim/device/device.h"
#include "sim/live/live_server.h"
#include "sim/script/script_commands.h"
#include "testing/device_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

class LiveServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::execute(device, "device profile=iphone6");
        sim::execute(device, "boot");
        port = server.bind(0);
        serving = std::thread([this] { server.run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_default_headers({{"Origin", origin()}});
    }
    void TearDown() override {
        server.stop();
        serving.join();
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
    httplib::Result command(const std::string& line, const char* path = "/api/command") {
        return client->Post(path, nlohmann::json{{"line", line}}.dump(), "application/json");
    }
    std::string screen() {
        httplib::Result picture = client->Get("/api/screen.png");
        EXPECT_TRUE(picture && picture->status == 200);
        return picture ? picture->body : "";
    }
    std::size_t windowCount() {
        httplib::Result answer = command("show windows", "/api/query");
        return nlohmann::json::parse(answer->body).at("answer").at("windows").size();
    }

    bool lowPowerMode() {
        return sim::query(device, "show system").at("system").at("lowPowerMode").get<int>() != 0;
    }

    sim::Device device;
    sim::LiveServer server{device, {"device profile=iphone6", "boot"}};
    int port = 0;
    std::thread serving;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(LiveServerTest, TapThroughTheApiChangesTheScreenAndIsKeptInTheScript) {
    for (const char* line : {"battery level=20", "wait 1"})
        ASSERT_EQ(command(line)->status, 200) << line;
    std::string withAlert = screen();
    std::size_t windowsWithAlert = windowCount();
    ASSERT_GT(windowsWithAlert, 0u);

    for (const char* line : {"tap 5,5", "wait 1"})
        ASSERT_EQ(command(line)->status, 200) << line;
    EXPECT_NE(screen(), withAlert);
    EXPECT_LT(windowCount(), windowsWithAlert);

    httplib::Result script = client->Get("/api/script");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->body,
              "device profile=iphone6\nboot\nbattery level=20\nwait 1\ntap 5,5\nwait 1\n");
    httplib::Result page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("/api/command"), std::string::npos);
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
        sim::execute(device, "lowpower off");
    }
}

// The page gives no file paths and one line a request; bad lines answer why and are not kept.
TEST_F(LiveServerTest, RefusesPathsAndBadLines) {
    ScratchFolder folder{"live"};
    fs::path picture = folder / "picture.png";
    struct Case {
        std::string body;
        const char* path;
    } cases[] = {
        {nlohmann::json{{"line", "screenshot " + picture.string()}}.dump(), "/api/command"},
        {R"({"line":"prefs-raw /etc/passwd"})", "/api/command"},
        {R"({"line":"lowpower on\nscreenshot /tmp/x.png"})", "/api/command"},
        {R"({"line":"frobnicate"})", "/api/command"},
        {R"({"line":"tap"})", "/api/command"},
        {R"({"line":"lowpower on"})", "/api/query"},
        {R"(not json)", "/api/command"},
        {R"({"line":7})", "/api/command"},
    };
    for (const Case& test : cases) {
        httplib::Result answer = client->Post(test.path, test.body, "application/json");
        ASSERT_TRUE(answer) << test.body;
        EXPECT_EQ(answer->status, 400) << test.body;
        EXPECT_TRUE(nlohmann::json::parse(answer->body).contains("error")) << test.body;
    }
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_FALSE(lowPowerMode());
    EXPECT_EQ(client->Get("/api/script")->body, "device profile=iphone6\nboot\n");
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
