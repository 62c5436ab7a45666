#pragma once

// Splits a script line into words as a POSIX shell does: blanks separate words; '…' keeps its text
// as it is; "…" keeps blanks, and a backslash in it escapes only " \ $ and `; a backslash outside
// quotes takes the next character as it is; a # at the start of a word begins a comment.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Raises ScriptError for an unterminated quote or a backslash at the end of the line.
std::vector<std::string> splitWords(std::string_view line);

// The longest word nearestWord looks for a candidate of.
inline constexpr std::size_t longestGuessed = 64;

// The candidate nearest to a mistyped word, when one is near enough to be what was meant (a few
// letters added, dropped, changed or swapped); none for a word longer than longestGuessed, in
// constant time.
std::optional<std::string> nearestWord(std::string_view word,
                                       const std::vector<std::string>& candidates);

// A word that states a flag: yes/no, true/false or on/off; none for any other word.
std::optional<bool> flagWord(std::string_view word);

} // namespace sim
