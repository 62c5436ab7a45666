#include "sim/live/live_server.h"

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/live/live_page.h"
#include "sim/script/script_commands.h"
#include "sim/script/script_queries.h"
#include "sim/words.h"

#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <iterator>
#include <optional>

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr const char* jsonType = "application/json";
// Where the page's pictures of the screen are drawn, inside the device's own folder.
constexpr const char* screenFile = ".device/live-screen.png";

// Why a line from the page may not run: it names a file or folder of this machine, which only a
// script on the machine may do.
std::optional<std::string> refusal(const std::vector<std::string>& words) {
    if (words.empty()) return std::nullopt;
    const std::string& command = words.front();
    if (command == "screenshot")
        return "the page shows the screen itself; screenshot FILE belongs in a script";
    if (command == "prefs-raw") return "prefs-raw reads a file of this machine: use a script";
    if (command == "install" && words.size() > 1 && words[1].find('/') != std::string::npos)
        return "the page installs no file of this machine: use a script";
    if (command == "record") return "the page writes no file of this machine: use a script";
    if (command == "device")
        for (const std::string& word : words) {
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

// The line of a request's body {"line": TEXT}; none for anything else.
std::optional<std::string> lineOf(const httplib::Request& request) {
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("line") || !body.at("line").is_string())
        return std::nullopt;
    std::string line = body.at("line").get<std::string>();
    // One request is one line: a line break would smuggle a second command past the checks.
    if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    return line;
}

} // namespace

LiveServer::LiveServer(Device& device, std::vector<std::string> script)
    : device_(device), script_(std::move(script)), server_(std::make_unique<httplib::Server>()) {
    route();
}

LiveServer::~LiveServer() = default;

int LiveServer::bind(int port) {
    int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                          : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0)
        throw DeviceFailure("cannot listen on 127.0.0.1:" + std::to_string(port) +
                            " (is another program using it?)");
    port_ = bound;
    return bound;
}

void LiveServer::run() {
    server_->listen_after_bind();
}

void LiveServer::stop() {
    server_->stop();
}

bool LiveServer::ownHost(const std::string& host) const {
    std::string port = ":" + std::to_string(port_);
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

bool LiveServer::ownOrigin(const std::string& origin) const {
    return origin.rfind("http://", 0) == 0 && ownHost(origin.substr(7));
}

nlohmann::json LiveServer::runLine(const std::string& line, bool keep) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> words;
    try {
        words = splitWords(line);
    } catch (const ScriptError& error) {
        if (keep) return {{"error", error.what()}};
    }
    // The page's own queries (the windows under a finger, the log) are not the user's doing and
    // stay out of the script.
    if (!keep && (words.empty() || words.front() != "show"))
        return {{"error", "expected show QUERY"}};
    try {
        if (std::optional<std::string> why = refusal(words)) return {{"error", *why}};
        std::optional<nlohmann::json> answer = execute(device_, words);
        if (keep && !words.empty()) script_.push_back(line);
        return {{"answer", answer ? *answer : nlohmann::json()}};
    } catch (const std::exception& error) {
        return {{"error", error.what()}};
    }
}

std::string LiveServer::script() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const std::string& line : script_)
        text += line + "\n";
    return text;
}

std::vector<std::uint8_t> LiveServer::screenPicture() {
    std::lock_guard lock(mutex_);
    fs::path file = device_.root().path() / screenFile;
    device_.control(Device::springBoard, "screenshot", {{"path", file.string()}});
    std::ifstream input(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(input)),
                                    std::istreambuf_iterator<char>());
    std::error_code ignored;
    fs::remove(file, ignored);
    return bytes;
}

void LiveServer::route() {
    server_->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            bool foreign =
                !ownHost(request.get_header_value("Host")) ||
                (request.has_header("Origin") && !ownOrigin(request.get_header_value("Origin")));
            if (!foreign) return httplib::Server::HandlerResponse::Unhandled;
            answerJson(response, 403, {{"error", "this device answers its own page only"}});
            return httplib::Server::HandlerResponse::Handled;
        });
    server_->Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(livePage, "text/html; charset=utf-8");
    });
    server_->Get("/api/screen.png", [this](const httplib::Request&, httplib::Response& response) {
        try {
            std::vector<std::uint8_t> bytes = screenPicture();
            response.set_content(std::string(bytes.begin(), bytes.end()), "image/png");
            response.set_header("Cache-Control", "no-store");
        } catch (const std::exception& error) {
            answerJson(response, 500, {{"error", error.what()}});
        }
    });
    server_->Get("/api/state", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        nlohmann::json commands = nlohmann::json::array();
        for (const ScriptCommand& command : scriptCommands())
            commands.push_back(
                {{"name", command.name}, {"usage", command.usage}, {"summary", command.summary}});
        nlohmann::json queries = nlohmann::json::array();
        for (const ScriptQuery& query : scriptQueries())
            queries.push_back({{"name", query.name}, {"usage", query.usage}});
        answerJson(response, 200,
                   {{"screen", {device_.profile().screenWidth, device_.profile().screenHeight}},
                    {"booted", device_.booted()},
                    {"script", script_},
                    {"commands", commands},
                    {"queries", queries}});
    });
    auto lineRoute = [this](bool keep) {
        return [this, keep](const httplib::Request& request, httplib::Response& response) {
            std::optional<std::string> line = lineOf(request);
            if (!line) return answerJson(response, 400, {{"error", "expected {\"line\": TEXT}"}});
            nlohmann::json answer = runLine(*line, keep);
            answerJson(response, answer.contains("error") ? 400 : 200, answer);
        };
    };
    server_->Post("/api/command", lineRoute(true));
    server_->Post("/api/query", lineRoute(false));
    server_->Get("/api/script", [this](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Disposition", "attachment; filename=\"orlet-session.sim\"");
        response.set_content(script(), "text/plain; charset=utf-8");
    });
}

} // namespace sim
