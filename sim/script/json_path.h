#pragma once

// A path into a query's answer: dot-separated keys and `[index]` from the answer's root, such as
// `hooks[0].class`; a key with dots in it goes in quotes in brackets,
// `system.switches["com.a3tweaks.switch.wifi"]`. A last step `length` counts an array's items or a
// text's UTF-16 units, unless the value there is an object with a key of that name.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class JsonPath final {
public:
    // Raises ScriptError for a path that cannot be read, such as `a..b` or `a[x]`.
    static JsonPath parse(std::string_view text);

    // The value at the path, or none when the answer has nothing there.
    std::optional<nlohmann::json> find(const nlohmann::json& root) const;
    const std::string& text() const { return text_; }

private:
    struct Step {
        std::string key; // empty for an index step
        std::size_t index = 0;
        bool isIndex = false;
    };
    std::vector<Step> steps_;
    std::string text_;
};

} // namespace sim
