#pragma once

// `expect QUERY PATH OP VALUE`: asks a query and compares what is at PATH in its answer with
// VALUE, which is read as JSON when it is valid JSON and as a text otherwise. `==` and `!=`
// compare any values; `<` and `>` compare two numbers or two texts.

#include "sim/script/json_path.h"
#include "sim/script/script_queries.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sim {

class Expectation final {
public:
    enum class Operator { Equal, NotEqual, Less, Greater };

    // The four words after `expect`; QUERY is a query's name ("hooks") or a whole query
    // ("show hooks in=com.apple.springboard"). Raises ScriptError.
    static Expectation parse(const std::vector<std::string>& arguments);

    const QueryRequest& query() const { return query_; }
    // Raises ExpectationFailed, saying what was found, when `answer` does not hold.
    void check(const nlohmann::json& answer) const;

private:
    Expectation(QueryRequest query, JsonPath path, Operator op, std::string opText,
                nlohmann::json value);
    bool holds(const nlohmann::json& found) const;

    QueryRequest query_;
    JsonPath path_;
    Operator operator_;
    std::string operatorText_;
    nlohmann::json value_;
};

} // namespace sim
