#pragma once

// The queries of the device script (`show NAME …`, and what `expect` asks), one row each. Every
// query answers one JSON object with one top-level key named after it. A new query is one row.

#include <algorithm>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Device;

// A query as written: its name and its KEY=VALUE options, such as in=BUNDLE-ID.
struct QueryRequest {
    std::string name;
    std::map<std::string, std::string> options;
    // The words that are not options, such as the ID of `show view ID`.
    std::vector<std::string> arguments{};
    // The words of its own it was given, such as `files` in `show packages files`.
    std::vector<std::string> flags{};
    bool has(std::string_view flag) const {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    }
    std::string text() const;
};

struct ScriptQuery {
    std::string name;
    std::string usage;
    std::string summary;
    std::vector<std::string> options; // the option keys it takes
    nlohmann::json (*answer)(Device& device, const QueryRequest& request);
    std::size_t arguments = 0;        // how many words that are not options it takes
    std::vector<std::string> flags{}; // the words of its own it may take, each at most once
};

// In the order `--help` lists them.
const std::vector<ScriptQuery>& scriptQueries();

// Reads the words after `show`; raises ScriptError for an unknown query or option.
QueryRequest parseQuery(const std::vector<std::string>& words);
nlohmann::json answerQuery(Device& device, const QueryRequest& request);

} // namespace sim
