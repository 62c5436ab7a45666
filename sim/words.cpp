/*
 * Splits script lines into words by shell-like quoting, reads flag words and guesses what a
 * mistyped word was meant to be. `splitWords` walks the line once, and quoted and plain pieces
 * that touch build up one word until a blank ends it. `nearestWord` keeps the candidate with the
 * fewest edits, within a limit that depends on the word's length.
 */
#include "sim/words.h"

#include "sim/errors.h"

#include <algorithm>

namespace sim {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool escapableInDoubleQuotes(char c) {
    return c == '"' || c == '\\' || c == '$' || c == '`';
}

// Edits (insertions, deletions, substitutions, swaps of neighbours) between two words.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // `d[i][j]` holds the edits between the first i letters of `a` and the first j of `b`. Row and
    // column 0 stand for an empty word, which takes one edit a letter.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours count as one edit: "tpa" is 1 from "tap", where substitutions
            // alone would make it 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

std::optional<std::string> nearestWord(std::string_view word,
                                       const std::vector<std::string>& candidates) {
    // The table of edits grows with the word: a longer word is no slip of the keyboard.
    if (word.size() > longestGuessed) return std::nullopt;
    std::optional<std::string> nearest;
    // One more than the edits allowed, since the tests below are strict. "tap" allows 1 and starts
    // at 2; "rotate" allows 2 and starts at 3.
    std::size_t best = std::max<std::size_t>(1, std::min<std::size_t>(2, word.size() / 3)) + 1;
    for (const std::string& candidate : candidates) {
        std::size_t apart =
            std::max(word.size(), candidate.size()) - std::min(word.size(), candidate.size());
        if (apart >= best) continue; // that many letters added or dropped at least
        std::size_t distance = editDistance(word, candidate);
        // On a tie the earlier candidate stays.
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false; // a word has begun, even an empty quoted one
    std::size_t i = 0;
    auto finishWord = [&] {
        if (inWord) words.push_back(word);
        word.clear();
        inWord = false;
    };
    while (i < line.size()) {
        char c = line[i];
        if (isBlank(c)) {
            finishWord();
            ++i;
        } else if (c == '#' && !inWord) {
            // Inside a word the sign is plain text, so a#b stays one word.
            break;
        } else if (c == '\\') {
            if (i + 1 >= line.size()) throw ScriptError("a backslash ends the line");
            word += line[i + 1];
            inWord = true;
            i += 2;
        } else if (c == '\'') {
            std::size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) throw ScriptError("unterminated ' quote");
            // The text joins the word in progress: a'b c'd becomes the single word "ab cd".
            word += line.substr(i + 1, end - i - 1);
            inWord = true;
            i = end + 1;
        } else if (c == '"') {
            inWord = true;
            ++i;
            while (true) {
                if (i >= line.size()) throw ScriptError("unterminated \" quote");
                char q = line[i];
                if (q == '"') break;
                // Before any other character the backslash is kept, so "\n" in double quotes stays
                // two characters.
                if (q == '\\' && i + 1 < line.size() && escapableInDoubleQuotes(line[i + 1])) {
                    word += line[i + 1];
                    i += 2;
                } else {
                    word += q;
                    ++i;
                }
            }
            ++i;
        } else {
            word += c;
            inWord = true;
            ++i;
        }
    }
    finishWord();
    return words;
}

std::optional<bool> flagWord(std::string_view word) {
    if (word == "yes" || word == "true" || word == "on") return true;
    if (word == "no" || word == "false" || word == "off") return false;
    return std::nullopt;
}

} // namespace sim
