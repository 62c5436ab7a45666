/*
 * Answers the script's `show` lines from one static table, whose rows hold a query's usage, the
 * words it accepts and the function that answers it. parseQuery checks the words against the row
 * and builds a QueryRequest; answerQuery finds the row again by name and calls its function. Some
 * answers are put together from what Device itself holds, such as the log; others send a request
 * to one process and give back its reply. The answering functions lean on parseQuery's checks, for
 * instance when they read an argument without counting first.
 */
#include "sim/script/script_queries.h"

#include "platform/foundation/log.h"
#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/settings_commands.h"
#include "sim/script/touch_commands.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace sim {
namespace {

// The process a query is about: its in= option, SpringBoard when none is given.
std::string processOf(const QueryRequest& request) {
    auto given = request.options.find("in");
    return given == request.options.end() ? Device::springBoard : given->second;
}

// Here in= filters lines instead of choosing a process to ask, so processOf is not used: without
// the option every line is kept, and a process that logged nothing gives an empty array, not an
// error.
nlohmann::json answerLog(Device& device, const QueryRequest& request) {
    auto only = request.options.find("in");
    nlohmann::json lines = nlohmann::json::array();
    for (const LogEntry& entry : device.log()) {
        if (only != request.options.end() && entry.process != only->second) continue;
        lines.push_back({{"process", entry.process},
                         {"level", entry.level},
                         {"text", entry.text},
                         {"plain", platform::withoutEscapes(entry.text)}});
    }
    return {{"log", lines}};
}

// The process's reply is returned as it stands, so the top-level key has to come with that reply;
// answerSystem, by contrast, adds its key here.
nlohmann::json answerHooks(Device& device, const QueryRequest& request) {
    return device.query(processOf(request), requests::Inspect{"hooks"});
}

// Most fields come from the device's own list, but `classes` takes one more query to each process,
// so the cost grows with the number running. A reply without `classes` makes at() throw, and the
// whole answer is lost.
nlohmann::json answerProcesses(Device& device, const QueryRequest&) {
    nlohmann::json processes = nlohmann::json::array();
    for (const ProcessInfo& process : device.processes())
        processes.push_back(
            {{"bundle", process.bundle},
             {"pid", process.pid},
             {"plugins", process.plugins},
             {"skipped", process.skipped},
             {"classes",
              device.query(process.bundle, requests::Inspect{"process"}).at("classes")}});
    return {{"processes", processes}};
}

nlohmann::json answerNotifications(Device& device, const QueryRequest&) {
    nlohmann::json notifications = nlohmann::json::array();
    for (const NotificationRecord& record : device.notifications())
        notifications.push_back({{"center", record.center},
                                 {"name", record.name},
                                 {"from", record.from},
                                 {"userInfo", record.userInfo}});
    return {{"notifications", notifications}};
}

nlohmann::json answerSystem(Device& device, const QueryRequest& request) {
    return {{"system", device.query(processOf(request), requests::Inspect{"system"})}};
}

nlohmann::json answerWindows(Device& device, const QueryRequest& request) {
    return device.query(processOf(request), requests::Inspect{"windows"});
}

// SpringBoard is asked in every case: the row lists no in= option, so parseQuery refuses one
// before this runs.
nlohmann::json answerLongLook(Device& device, const QueryRequest&) {
    return device.query(Device::springBoard, requests::Inspect{"longlook"});
}

nlohmann::json answerBulletins(Device& device, const QueryRequest&) {
    return device.query(Device::springBoard, requests::Inspect{"bulletins"});
}

nlohmann::json answerBanner(Device& device, const QueryRequest&) {
    return device.query(Device::springBoard, requests::Inspect{"banner"});
}

// at(0) relies on the row asking for one argument, since parseQuery refuses a request with fewer;
// a request built by hand without one raises std::out_of_range.
nlohmann::json answerView(Device& device, const QueryRequest& request) {
    return device.query(processOf(request), requests::ViewQuery{request.arguments.at(0)});
}

// The panel a pulled-down banner shows, in the notification extension unless in= names another
// process; a process that is not running shows none.
nlohmann::json answerPanel(Device& device, const QueryRequest& request) {
    auto given = request.options.find("in");
    std::string process =
        given == request.options.end() ? "com.apple.mobilesms.notification" : given->second;
    if (!device.running(process)) return {{"panel", nullptr}};
    return device.query(process, requests::Inspect{"panel"});
}

nlohmann::json answerBattery(Device& device, const QueryRequest&) {
    // The state goes through JSON text and back, which gives an object that `saved` can be added
    // to.
    nlohmann::json battery =
        nlohmann::json::parse(frameworks::batteryStateToJson(device.batteryState()));
    const SavedBattery* saved = device.savedBattery();
    // With no saved battery the key is still written, as a JSON null.
    battery["saved"] = saved ? saved->toJson() : nlohmann::json(nullptr);
    return {{"battery", battery}};
}

// The Settings app's page on screen; null while it is not running or not shown.
nlohmann::json answerSettings(Device& device, const QueryRequest&) {
    // Asking does not launch the app, whereas the action of parseSettings does when it has to open
    // a page.
    if (!device.running(settingsApp)) return {{"settings", nullptr}};
    return device.query(settingsApp, requests::Inspect{"settings"});
}

nlohmann::json answerPackages(Device& device, const QueryRequest& request) {
    return device.packages().toJson(request.has("files"));
}

// parseQuery only checks that one word without "=" was given; whether it is a point is found out
// here, when the query is answered.
nlohmann::json answerHit(Device& device, const QueryRequest& request) {
    return device.hit(parsePoint(request.arguments.at(0), "show hit X,Y"));
}

// Matches the exact name, and gives null when no row has it. The pointer leads into the static
// table, so it stays good after the call.
const ScriptQuery* findQuery(std::string_view name) {
    for (const ScriptQuery& query : scriptQueries())
        if (query.name == name) return &query;
    return nullptr;
}

std::string queryNames() {
    std::string names;
    for (const ScriptQuery& query : scriptQueries())
        names += (names.empty() ? "" : ", ") + query.name;
    return names;
}

} // namespace

// Writes the arguments before the options, and the options in key order because they sit in a map,
// so the result can differ from the line as typed: `show view in=com.a ok` becomes "show view ok
// in=com.a".
std::string QueryRequest::text() const {
    std::string text = "show " + name;
    for (const std::string& argument : arguments)
        text += " " + argument;
    for (const auto& [key, value] : options)
        text += " " + key + "=" + value;
    return text;
}

// Built on the first call and kept until the program ends, which is what lets findQuery hand out
// pointers into it. The values of a row follow the member order of ScriptQuery; a row that stops
// after its function takes no arguments and no flags, and `packages` writes its 0 only to reach
// the flags behind it.
const std::vector<ScriptQuery>& scriptQueries() {
    static const std::vector<ScriptQuery> queries = {
        {"log",
         "show log [in=BUNDLE-ID]",
         "the device log, every process's lines in the order they were written "
         "(in= keeps one process's)",
         {"in"},
         &answerLog},
        {"hooks",
         "show hooks [in=BUNDLE-ID]",
         "the methods replaced and added, the notification observers and the Activator listeners "
         "of a process, in installation order",
         {"in"},
         &answerHooks},
        {"processes",
         "show processes",
         "the running processes: bundle, pid, plug-ins loaded, classes created at run time",
         {},
         &answerProcesses},
        {"notifications",
         "show notifications",
         "every notification posted since boot: centre, name, sender and information",
         {},
         &answerNotifications},
        {"system",
         "show system [in=BUNDLE-ID]",
         "what SpringBoard itself did (its stock actions)",
         {"in"},
         &answerSystem},
        {"windows",
         "show windows [in=BUNDLE-ID]",
         "the windows on screen, back to front, with their view trees",
         {"in"},
         &answerWindows},
        {"longlook",
         "show longlook",
         "SpringBoard's latest long look, open or closed, with its entries (null before the "
         "first)",
         {},
         &answerLongLook},
        {"panel",
         "show panel [in=BUNDLE-ID]",
         "the view controller a process shows under a pulled-down banner (the notification "
         "extension's unless in= names another): its class, size, how many the process has made, "
         "and its view tree; null when none is shown",
         {"in"},
         &answerPanel},
        {"view",
         "show view ID [in=BUNDLE-ID]",
         "the view with the accessibility identifier ID and its subviews (null when there is none)",
         {"in"},
         &answerView,
         1},
        {"hit",
         "show hit X,Y",
         "the view a finger at X,Y (screen points) would touch, in the front-most process with a "
         "window there: process, window, view (its path from the window), class and id; null "
         "when no window is under the point",
         {},
         &answerHit,
         1},
        {"bulletins",
         "show bulletins",
         "every bulletin SpringBoard took in, in publication order: its fields, feed, lights and "
         "sirens, via (bulletinBannerController, notificationSource or lockScreen), at (seconds "
         "since boot), actions (null when never set) and icon (as last drawn, null before)",
         {},
         &answerBulletins},
        {"banner",
         "show banner",
         "the banner on screen: kind (none, app, bulletin or modal), bulletin (its index in show "
         "bulletins, null for another app's) and every dismissal SpringBoard was asked for",
         {},
         &answerBanner},
        {"battery",
         "show battery",
         "the device's battery: its figures, and the battery saved from a phone that they come "
         "from (saved: its form, status or registry, its file and every entry, those Orlet does "
         "not read too; null for a modelled battery)",
         {},
         &answerBattery},
        {"settings",
         "show settings",
         "the Settings app's page on screen: pane (its title) and cells, each with key, kind "
         "(group, switch, list, slider, text, time, button, link, choice or plain), title, value "
         "and enabled (a choice also checked; a group's value is its footer); null while the "
         "app is not shown",
         {},
         &answerSettings},
        {"packages",
         "show packages [files]",
         "the installed packages, in installation order: package and version, and with files "
         "the files of each (every device path it installed, folders included, as dpkg lists "
         "them)",
         {},
         &answerPackages,
         0,
         {"files"}},
    };
    return queries;
}

QueryRequest parseQuery(const std::vector<std::string>& words) {
    // Has to come before words.front(), which is undefined on an empty vector.
    if (words.empty()) throw ScriptError("show what? one of " + queryNames());
    const ScriptQuery* query = findQuery(words.front());
    if (!query)
        throw ScriptError("unknown query " + words.front() + " (one of " + queryNames() + ")");
    QueryRequest request{query->name, {}};
    for (auto word = words.begin() + 1; word != words.end(); ++word) {
        std::size_t equals = word->find('=');
        // Flags are tried first, so in a row with both flags and arguments a flag's word could not
        // serve as an argument.
        if (std::find(query->flags.begin(), query->flags.end(), *word) != query->flags.end()) {
            if (request.has(*word)) throw ScriptError(*word + " is given twice");
            request.flags.push_back(*word);
            continue;
        }
        // Words without "=" fill the arguments until the row's count is reached; one too many
        // falls through to the error below. For `show view a b`, a becomes the argument and b is
        // refused.
        if (equals == std::string::npos && request.arguments.size() < query->arguments) {
            request.arguments.push_back(*word);
            continue;
        }
        // Without an "=" the key is the whole word, but the next test refuses such a word before
        // looking the key up.
        std::string key = word->substr(0, equals);
        if (equals == std::string::npos ||
            std::find(query->options.begin(), query->options.end(), key) == query->options.end())
            throw ScriptError("show " + query->name + " takes no " + *word + " (" + query->usage +
                              ")");
        // Only the first "=" splits the word, so in=a=b gives the key in and the value a=b.
        std::string value = word->substr(equals + 1);
        if (value.empty()) throw ScriptError(key + "= needs a value");
        // emplace leaves an existing entry alone and reports false, which is how a repeated option
        // is noticed.
        if (!request.options.emplace(key, value).second)
            throw ScriptError(key + "= is given twice");
    }
    // Only too few arguments can be left to catch here, as the loop has refused any extra: `show
    // view` alone ends with the usage text.
    if (request.arguments.size() < query->arguments) throw ScriptError("usage: " + query->usage);
    return request;
}

// The request carries just a name, so the row is looked up again. For a request that did not come
// from parseQuery the name is the one thing checked; its options and arguments go to the function
// as they are.
nlohmann::json answerQuery(Device& device, const QueryRequest& request) {
    const ScriptQuery* query = findQuery(request.name);
    if (!query) throw ScriptError("unknown query " + request.name);
    return query->answer(device, request);
}

} // namespace sim
