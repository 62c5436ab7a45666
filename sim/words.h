#pragma once

// Splits a script line into words as a POSIX shell does: blanks separate words; '…' keeps its text
// as it is; "…" keeps blanks, and a backslash in it escapes only " \ $ and `; a backslash outside
// quotes takes the next character as it is; a # at the start of a word begins a comment.

#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Raises ScriptError for an unterminated quote or a backslash at the end of the line.
std::vector<std::string> splitWords(std::string_view line);

} // namespace sim
