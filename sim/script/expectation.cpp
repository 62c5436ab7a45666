/*
 * Checks one value in a query's answer against a script's expectation. parse turns the four words
 * of an expect line into a query, a path, a comparison and a JSON value; check later looks up the
 * path in an answer, lets holds compare and throws ExpectationFailed with both sides in its text.
 */
#include "sim/script/expectation.h"

#include "sim/errors.h"
#include "sim/ipc/channel.h"
#include "sim/words.h"

#include <map>

namespace sim {
namespace {

// Far deeper than any query's answer; copying, comparing and printing a value recurse a level at
// a time, so a value nested without end would overflow the stack.
constexpr int valueNestingLimit = 256;

nlohmann::json valueOf(const std::string& text) {
    using Event = nlohmann::json::parse_event_t;
    // The outermost bracket arrives with depth 0, so 256 nested levels pass and the 257th, at
    // depth 256, throws.
    auto bounded = [](int depth, Event event, nlohmann::json&) {
        bool opens = event == Event::array_start || event == Event::object_start;
        if (opens && depth >= valueNestingLimit) // `depth` counts the levels around this one
            throw ScriptError("expect: the VALUE nests deeper than " +
                              std::to_string(valueNestingLimit) + " levels");
        return true;
    };
    nlohmann::json value = nlohmann::json::parse(text, bounded, false);
    // Text that is no JSON stands for itself: 5 is a number, "5" in quotes a string, and a bare
    // word such as on the string "on".
    return value.is_discarded() ? nlohmann::json(text) : value;
}

} // namespace

Expectation::Expectation(QueryRequest query, JsonPath path, Operator op, std::string opText,
                         nlohmann::json value)
    : query_(std::move(query)), path_(std::move(path)), operator_(op),
      operatorText_(std::move(opText)), value_(std::move(value)) {}

Expectation Expectation::parse(const std::vector<std::string>& arguments) {
    if (arguments.size() != 4)
        throw ScriptError("expect takes QUERY PATH OP VALUE (quote a VALUE that has blanks)");
    std::vector<std::string> queryWords = splitWords(arguments[0]);
    // A leading "show" is optional, so a query can be written as in a show command.
    if (!queryWords.empty() && queryWords.front() == "show") queryWords.erase(queryWords.begin());
    static const std::map<std::string, Operator> operators = {
        {"==", Operator::Equal},
        {"!=", Operator::NotEqual},
        {"<", Operator::Less},
        {">", Operator::Greater},
    };
    auto op = operators.find(arguments[2]);
    if (op == operators.end())
        throw ScriptError("unknown comparison " + arguments[2] + " (one of == != < >)");
    return Expectation(parseQuery(queryWords), JsonPath::parse(arguments[1]), op->second, op->first,
                       valueOf(arguments[3]));
}

bool Expectation::holds(const nlohmann::json& found) const {
    switch (operator_) {
    case Operator::Equal:
        return found == value_;
    case Operator::NotEqual:
        return found != value_;
    case Operator::Less:
    case Operator::Greater: {
        // Order is defined only between two numbers or two strings; for other pairs both < and >
        // fail. Strings compare by character, so "10" is less than "9".
        bool comparable =
            (found.is_number() && value_.is_number()) || (found.is_string() && value_.is_string());
        if (!comparable) return false;
        return operator_ == Operator::Less ? found < value_ : found > value_;
    }
    }
    return false;
}

void Expectation::check(const nlohmann::json& answer) const {
    std::optional<nlohmann::json> found = path_.find(answer);
    std::string wanted = "wanted " + operatorText_ + " " + dumpLine(value_);
    // A path that finds nothing fails whatever the comparison, != included, so a mistyped path
    // does not pass as "not equal".
    if (!found)
        throw ExpectationFailed("expect failed: " + query_.text() + " has nothing at " +
                                path_.text() + " (" + wanted + "); it answered " +
                                dumpLine(answer));
    if (!holds(*found))
        throw ExpectationFailed("expect failed: " + path_.text() + " is " + dumpLine(*found) +
                                " (" + wanted + ")");
}

} // namespace sim
