#pragma once

// `expect QUERY PATH OP VALUE`: asks a query and compares what is at PATH in its answer with
// VALUE, which is read as JSON when it is valid JSON and as a text otherwise. `==` and `!=`
// compare any values; `<` and `>` compare two numbers or two texts.
//
// `expect screen FILE.png [tolerance=N] [region=X,Y,W,H]`: draws the screen and compares it with
// a saved picture, pixel by pixel (see ScreenExpectation).

#include "sim/script/json_path.h"
#include "sim/script/script_queries.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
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

class Device;

// How `expect screen` treats its saved pictures in this run. One script runs a process.
struct PictureSettings {
    // Whether a screen that differs from its saved picture (or has none) takes its place, said on
    // standard error, instead of failing (orlet-sim run --update-pictures,
    // ORLET_UPDATE_PICTURES=1).
    bool update = false;
    // The profile the run puts in place of the script's own (orlet-sim run --profile NAME): each
    // saved picture FILE.png is then FILE.NAME.png, one a device.
    std::string profile;
};
PictureSettings& pictureSettings();

// The screen against a saved picture: identical pixels pass; otherwise the pixels that differ by
// more than the tolerance in any channel, within the region (in pixels of the picture, the whole
// screen by default), are counted, and the failure names that count and the box that holds them,
// and writes FILE.actual.png (the screen) and FILE.diff.png (the changes in red over a faded copy)
// beside the saved picture. FILE is read from the script's folder; a picture of another size, or
// one that is no PNG or no regular file, fails naming it.
class ScreenExpectation final {
public:
    // The words after `expect screen`. Raises ScriptError.
    static ScreenExpectation parse(const std::vector<std::string>& arguments);

    // Raises ExpectationFailed, and ScriptError for a region that reaches outside the screen.
    void check(Device& device) const;

private:
    struct Region {
        int x, y, width, height;
    };
    std::filesystem::path file_;
    int tolerance_ = 0;
    std::optional<Region> region_;
};

} // namespace sim
