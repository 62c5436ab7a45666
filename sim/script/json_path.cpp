/*
 * Reads a written path once into a list of steps, then walks that list through a JSON value as
 * often as asked. parse splits the text from left to right into key and index steps and raises
 * ScriptError at the first spot it cannot read; find follows the steps by pointer and copies only
 * the value it ends on. A path that parse has answered holds at least one step.
 */
#include "sim/script/json_path.h"

#include "sim/errors.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace sim {
namespace {

// Counts the bytes that begin a character, so a two-byte "é" is 1 unit and a four-byte emoji is 2.
// It relies on valid UTF-8, as it checks no sequence.
std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue; // a continuation byte
        units += byte >= 0xF0 ? 2 : 1;       // four-byte sequences need a surrogate pair
    }
    return units;
}

} // namespace

JsonPath JsonPath::parse(std::string_view text) {
    JsonPath path;
    path.text_ = std::string(text);
    auto fail = [&](const std::string& why) -> ScriptError {
        return ScriptError("bad path " + std::string(text) + ": " + why);
    };
    if (text.empty()) throw fail("it is empty");
    std::size_t i = 0;
    // True at the start and after a dot, where a key is still owed; a finished step clears it.
    // This is how `a..b`, a dot at the end and `a[0]b` are told from good text.
    bool expectKey = true;
    while (i < text.size()) {
        if (text[i] == '[' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\'')) {
            // ["key.with.dots"]: a key given whole, dots and brackets included
            char quote = text[i + 1];
            std::size_t end = text.find(quote, i + 2);
            // The first matching quote ends the key and must stand right before a ], so a key
            // cannot hold the quote character it is written in, only the other one.
            if (end == std::string_view::npos || end + 1 >= text.size() || text[end + 1] != ']')
                throw fail(std::string("a [") + quote + " key needs its closing " + quote + "]");
            Step step;
            step.key = std::string(text.substr(i + 2, end - i - 2));
            path.steps_.push_back(step);
            i = end + 2;
            expectKey = false;
        } else if (text[i] == '[') {
            std::size_t close = text.find(']', i);
            if (close == std::string_view::npos) throw fail("a [ is not closed");
            std::string_view digits = text.substr(i + 1, close - i - 1);
            Step step;
            step.isIndex = true;
            auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), step.index);
            // The index is unsigned, so from_chars refuses a minus sign and a number too large;
            // the end check refuses what follows the digits, as in `a[1x]`.
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
                throw fail("an index must be a number of 0 or more (a key goes in quotes the "
                           "shell keeps: '" +
                           std::string(text.substr(0, i)) + "[\"" + std::string(digits) + "\"]')");
            path.steps_.push_back(step);
            i = close + 1;
            expectKey = false;
        } else if (text[i] == '.') {
            if (expectKey) throw fail("a key is empty");
            expectKey = true;
            ++i;
        } else {
            if (!expectKey) throw fail("a key must follow a dot");
            std::size_t end = text.find_first_of(".[", i);
            if (end == std::string_view::npos) end = text.size();
            Step step;
            step.key = std::string(text.substr(i, end - i));
            path.steps_.push_back(step);
            i = end;
            expectKey = false;
        }
    }
    if (expectKey) throw fail("it ends with a dot");
    return path;
}

std::optional<nlohmann::json> JsonPath::find(const nlohmann::json& root) const {
    const nlohmann::json* current = &root;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        bool last = i + 1 == steps_.size();
        if (step.isIndex) {
            if (!current->is_array() || step.index >= current->size()) return std::nullopt;
            current = &(*current)[step.index];
            continue;
        }
        if (current->is_object() && current->contains(step.key)) {
            current = &(*current)[step.key];
            continue;
        }
        // Reached only when no object key matched, so `length` on {"length": 5} answers 5 and on
        // [7, 8] answers 2.
        if (last && step.key == "length") {
            if (current->is_array()) return nlohmann::json(current->size());
            if (current->is_string())
                return nlohmann::json(utf16Length(current->get_ref<const std::string&>()));
        }
        return std::nullopt;
    }
    // A JSON null found here is returned as a value, which differs from none.
    return *current;
}

} // namespace sim
