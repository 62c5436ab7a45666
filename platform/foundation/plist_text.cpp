/*
 * Reads the text form of a property list by recursive descent and gives back either a whole Value
 * or a message saying why reading stopped. parseTextPropertyList builds one Reader per call; its
 * document() checks the size and encoding of the entire text, then value() picks a method by the
 * next character, and dictionary() and array() call value() again for what they hold. All of them
 * share one cursor and line count, moved on by take(). Neither peek() nor take() checks for the
 * end of the text, so a caller must rule out atEnd() first. A failure at any depth throws a Fault,
 * which drops the partly built value. Numbers get no type of their own: 12 is read as the string
 * "12".
 */
#include "platform/foundation/plist_text.h"

#include <cstdint>
#include <utility>

namespace foundation {
namespace {

// Why the reader stopped, thrown from wherever it was and caught once.
struct Fault {
    std::string message;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isBare(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '/' || c == ':' || c == '.' || c == '-';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A character as an error message names it.
std::string describe(char c) {
    static const char hex[] = "0123456789abcdef";
    auto byte = static_cast<unsigned char>(c);
    // Only one byte is at hand here, the first of a longer sequence, and printing it alone would
    // put broken UTF-8 into the message.
    if (byte >= 0x80) return "a non-ASCII character";
    if (byte < 0x20 || byte == 0x7F)
        return std::string("the control character \\x") + hex[byte >> 4] + hex[byte & 0xF];
    return std::string("'") + c + "'";
}

// A key as an error message quotes it: its start, printable.
std::string quotedKey(const std::string& key) {
    constexpr std::size_t shown = 40;
    std::string text = "\"";
    // Bytes below 0x20 become '?', so a key holding a line break does not split the message.
    for (std::size_t i = 0; i < key.size() && i < shown; ++i)
        text += static_cast<unsigned char>(key[i]) < 0x20 ? '?' : key[i];
    return text + (key.size() > shown ? "…\"" : "\"");
}

// Expects a code point that is no lone surrogate; escape() sees to that. Shifts bind before the |,
// so U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void appendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Where the first byte that is no part of well-formed UTF-8 stands (overlong forms, surrogates
// and code points past U+10FFFF included); the size of the text when there is none.
std::size_t firstNonUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone settles some cases: C0 and C1 could only begin overlong forms, F5
        // and up only code points past U+10FFFF, and 80 to BF only continue a character. All of
        // them get length 0.
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        if (length == 0 || length > text.size() - i) return i;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return i;
            code = code << 6 | (next & 0x3F);
        }
        // Two-byte forms need no test here, since a lead of C2 or more already means at least
        // U+0080.
        bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return i;
        i += length;
    }
    return i;
}

// Good for one document() call: the cursor, line and value count are never reset.
class Reader {
public:
    Reader(std::string_view text, const TextPlistLimits& limits) : text_(text), limits_(limits) {}

    Value document() {
        // Tested before the UTF-8 scan, so an oversized text costs no pass over its bytes.
        if (text_.size() > limits_.bytes)
            throw Fault{"the text is larger than " + std::to_string(limits_.bytes) + " bytes"};
        std::size_t bad = firstNonUtf8(text_);
        if (bad < text_.size()) {
            // Walks up to the bad byte with take() so that line_ names the line it stands on.
            while (at_ < bad)
                take();
            fail("the text is not UTF-8");
        }
        // The byte order mark holds no line break, so the cursor can jump over it without take().
        if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
        skipBlank();
        if (atEnd()) fail("the text holds no value");
        Value root = value(1);
        skipBlank();
        // A text such as a = b; reads "a" as the root string and stops here at the '=', hence the
        // hint about braces.
        if (!atEnd()) {
            std::string found = describe(peek());
            fail("unexpected " + found + " after the property list" +
                 (peek() == '=' ? " (a dictionary's entries go inside { and })" : ""));
        }
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw Fault{"line " + std::to_string(line_) + ": " + what};
    }
    [[noreturn]] void endsInside(const char* what, std::size_t openedOn) const {
        fail(std::string("the text ends inside the ") + what + " opened on line " +
             std::to_string(openedOn));
    }

    bool atEnd() const { return at_ >= text_.size(); }
    char peek() const { return text_[at_]; }
    char take() {
        char c = text_[at_++];
        // Counts CR LF as one line break: the CR is passed over when an LF follows, and the LF
        // then counts. A lone CR counts by itself.
        if (c == '\n' || (c == '\r' && (atEnd() || peek() != '\n'))) ++line_;
        return c;
    }

    void skipBlank() {
        while (!atEnd()) {
            if (isBlank(peek())) {
                take();
            } else if (text_.substr(at_).starts_with("//")) {
                // The line break is left in place for the next turn, which takes it as a blank.
                while (!atEnd() && peek() != '\n' && peek() != '\r')
                    take();
            } else if (text_.substr(at_).starts_with("/*")) {
                std::size_t openedOn = line_;
                take(), take();
                while (!atEnd() && !text_.substr(at_).starts_with("*/"))
                    take();
                if (atEnd()) endsInside("comment", openedOn);
                take(), take();
            } else {
                return;
            }
        }
    }

    // Counts one more value against the limit.
    void count() {
        if (++values_ > limits_.values)
            fail("the property list holds more than " + std::to_string(limits_.values) + " values");
    }

    // Needs a character at the cursor. The root is depth 1 and each container adds one, so the
    // depth limit also bounds the recursion of value(), dictionary() and array().
    Value value(std::size_t depth) {
        if (depth > limits_.depth)
            fail("the property list nests deeper than " + std::to_string(limits_.depth) +
                 " levels");
        count();
        char c = peek();
        if (c == '{') return dictionary(depth);
        if (c == '(') return array(depth);
        if (c == '<') return data();
        if (c == '"' || c == '\'' || isBare(c)) return string();
        fail("expected a value, found " + describe(c));
    }

    std::string string() {
        char c = peek();
        if (c == '"' || c == '\'') return quotedString();
        std::size_t start = at_;
        while (!atEnd() && isBare(peek()))
            take();
        return std::string(text_.substr(start, at_ - start));
    }

    Value dictionary(std::size_t depth) {
        std::size_t openedOn = line_;
        take();
        Dictionary entries;
        while (true) {
            skipBlank();
            if (atEnd()) endsInside("dictionary", openedOn);
            char c = peek();
            if (c == '}') {
                take();
                return entries;
            }
            if (c == '{' || c == '(' || c == '<')
                fail(std::string("a dictionary's key must be a string, not ") +
                     (c == '{'   ? "a dictionary"
                      : c == '(' ? "an array"
                                 : "data"));
            if (c != '"' && c != '\'' && !isBare(c))
                fail("expected a key or '}' in the dictionary, found " + describe(c));
            // Keys count against the limit as well: { a = b; } uses three, for the dictionary, the
            // key and the value.
            count();
            std::string key = string();
            skipBlank();
            if (atEnd()) endsInside("dictionary", openedOn);
            if (peek() != '=')
                fail("expected '=' after the key " + quotedKey(key) + ", found " +
                     describe(peek()));
            take();
            skipBlank();
            if (atEnd()) endsInside("dictionary", openedOn);
            Value item = value(depth + 1);
            skipBlank();
            if (atEnd()) endsInside("dictionary", openedOn);
            // The semicolon is required after the last entry too.
            if (peek() != ';')
                fail("expected ';' after the value of " + quotedKey(key) + ", found " +
                     describe(peek()));
            take();
            // A repeated key keeps its last value.
            entries.insert_or_assign(std::move(key), std::move(item));
        }
    }

    Value array(std::size_t depth) {
        std::size_t openedOn = line_;
        take();
        Array items;
        while (true) {
            skipBlank();
            if (atEnd()) endsInside("array", openedOn);
            if (peek() == ')') {
                take();
                return items;
            }
            items.push_back(value(depth + 1));
            skipBlank();
            if (atEnd()) endsInside("array", openedOn);
            // After a comma the loop may meet ')' at once, so (a, ) is an array of one item, while
            // (,) fails in value(). A ')' seen here is left for the top of the loop.
            if (peek() == ',') {
                take();
            } else if (peek() != ')') {
                fail("expected ',' or ')' after an item of the array, found " + describe(peek()));
            }
        }
    }

    Value data() {
        std::size_t openedOn = line_;
        take();
        Data bytes;
        // The first digit of a byte still waiting for its second, or -1 between bytes.
        int high = -1;
        while (true) {
            if (atEnd()) endsInside("data", openedOn);
            char c = take();
            if (c == '>') {
                if (high >= 0) fail("the data holds an odd number of hex digits");
                return bytes;
            }
            // Blanks may stand anywhere, even within a byte: <4 8> gives 0x48. Comments are not
            // recognised here; their slash fails as no hex digit.
            if (isBlank(c)) continue;
            int digit = hexDigit(c);
            if (digit < 0) fail("the data holds " + describe(c) + ", which is no hex digit");
            if (high < 0) {
                high = digit;
            } else {
                bytes.bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
                high = -1;
            }
        }
    }

    std::string quotedString() {
        std::size_t openedOn = line_;
        char quote = take();
        std::string text;
        while (true) {
            if (atEnd()) endsInside("string", openedOn);
            char c = take();
            // Only the quote that opened the string closes it; the other kind is ordinary text.
            if (c == quote) return text;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (atEnd()) endsInside("string", openedOn);
            escape(text);
        }
    }

    // The escape after a backslash, appended to `text`.
    void escape(std::string& text) {
        // The caller has ruled out the end of the text. When a non-ASCII character follows the
        // backslash, only its first byte is appended here, and quotedString() copies the rest.
        char c = take();
        switch (c) {
        case 'a':
            text += '\a';
            return;
        case 'b':
            text += '\b';
            return;
        case 'f':
            text += '\f';
            return;
        case 'n':
            text += '\n';
            return;
        case 'r':
            text += '\r';
            return;
        case 't':
            text += '\t';
            return;
        case 'v':
            text += '\v';
            return;
        case 'U': {
            std::uint32_t unit = hexUnit();
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                fail("\\U escape of a low surrogate with no high surrogate before it");
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (!text_.substr(at_).starts_with("\\U"))
                    fail("\\U escape of a high surrogate with no \\U low surrogate after it");
                take(), take();
                std::uint32_t low = hexUnit();
                if (low < 0xDC00 || low > 0xDFFF)
                    fail("\\U escape of a high surrogate with no \\U low surrogate after it");
                // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200, which is
                // U+1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(text, unit);
            return;
        }
        default:
            break;
        }
        if (c >= '0' && c <= '7') {
            unsigned code = static_cast<unsigned>(c - '0');
            // Takes at most three digits in all: \101 gives 65, 'A', and in \1012 the 2 is plain
            // text.
            for (int more = 0; more < 2 && !atEnd() && peek() >= '0' && peek() <= '7'; ++more)
                code = code * 8 + static_cast<unsigned>(take() - '0');
            // Above \177 an octal escape names a character of the NeXTSTEP encoding, which this
            // reader does not carry.
            if (code > 0177)
                fail("octal escapes stop at \\177: write the character itself or as \\UXXXX");
            text += static_cast<char>(code);
            return;
        }
        // Any other character stands for itself: \" \' \\ and the rest.
        text += c;
    }

    // The one to four hex digits of a \U escape.
    std::uint32_t hexUnit() {
        std::uint32_t unit = 0;
        int digits = 0;
        // Stops at the first character that is no hex digit, so \U41 followed by a blank is 'A',
        // but a following b would be read as part of 41b. A fifth digit is plain text.
        for (; digits < 4 && !atEnd() && hexDigit(peek()) >= 0; ++digits)
            unit = unit << 4 | static_cast<std::uint32_t>(hexDigit(take()));
        if (digits == 0) fail("\\U escape with no hex digits after it");
        return unit;
    }

    std::string_view text_;
    // Held by reference, as text_ is a view: both must outlive the Reader.
    const TextPlistLimits& limits_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t values_ = 0;
};

} // namespace

// The Reader lives only within this call. Only a Fault becomes an error message; other exceptions,
// such as a failed allocation, pass on to the caller.
TextPlistReading parseTextPropertyList(std::string_view text, const TextPlistLimits& limits) {
    try {
        return {Reader(text, limits).document(), ""};
    } catch (Fault& fault) {
        return {std::nullopt, std::move(fault.message)};
    }
}

} // namespace foundation
