#include "sim/words.h"

#include "sim/errors.h"

namespace sim {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool escapableInDoubleQuotes(char c) {
    return c == '"' || c == '\\' || c == '$' || c == '`';
}

} // namespace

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
            break;
        } else if (c == '\\') {
            if (i + 1 >= line.size()) throw ScriptError("a backslash ends the line");
            word += line[i + 1];
            inWord = true;
            i += 2;
        } else if (c == '\'') {
            std::size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) throw ScriptError("unterminated ' quote");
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

} // namespace sim
