// The old text form of property lists: what it reads, each way a text can be broken with the
// message it gives, the limits at their edge, and the form read through the platform's reader
// beside XML and binary.

#include "platform/foundation/plist.h"
#include "platform/foundation/plist_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using foundation::Array;
using foundation::Data;
using foundation::Dictionary;
using foundation::Value;

namespace {

// A raw string, so the quotes need no escapes. Two tests share it, one for the text parser alone
// and one for the reader that accepts all formats.
const std::string filterList = R"({ Filter = { Bundles = ( "com.apple.springboard" ); }; })";

// Copies the characters as they are, with no terminating zero, as the reader takes the length from
// the vector.
std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Octal escapes stop after three digits: \0602 is \060, the character 0, followed by a plain 2, so
// with \101 for A the text begins "A02". The surrogate pair D83D, DE00 combines as 0x10000 + 0x3D
// * 0x400 + 0x200 = 0x1F600. Hex digits of data pair up across white space, so "7 7" is the byte
// 0x77.
TEST(TextPropertyLists, ReadEveryConstructOfTheForm) {
    struct Case {
        const char* name;
        std::string text;
        // The form has no numbers or booleans of its own: YES and 5 are expected as texts, and
        // converting them is left to whoever reads the value.
        Value value;
    } cases[] = {
        {"a tweak template's filter list", filterList,
         Dictionary{{"Filter", Dictionary{{"Bundles", Array{"com.apple.springboard"}}}}}},
        {"bare strings, numbers and booleans as texts",
         "{ com.example.key = YES; count = 5; path = /usr/lib/a_b$c:d-e; }",
         Dictionary{{"com.example.key", "YES"}, {"count", "5"}, {"path", "/usr/lib/a_b$c:d-e"}}},
        {"single quotes hold double ones", R"('say "hi"')", "say \"hi\""},
        {"named escapes", R"("a\tb\nc\\d\"e\'f\a\b\f\r\v")", "a\tb\nc\\d\"e'f\a\b\f\r\v"},
        {"octal escapes take up to three digits", R"("\101\0602\7")", "A02\7"},
        {"\\U takes one to four hex digits", R"("\U41\U00e9\U20AC")", "A\u00e9\u20ac"},
        {"a surrogate pair of \\U escapes", R"("\UD83D\UDE00")", "\U0001F600"},
        {"any other escaped character stands for itself", "\"\\q\\\nz\"", "q\nz"},
        {"UTF-8 as it is, after a byte-order mark", "\xEF\xBB\xBF\"caf\xC3\xA9\"", "caf\xC3\xA9"},
        {"data with white space anywhere", "<0fbd 7 7\n AB>", Data{{0x0F, 0xBD, 0x77, 0xAB}}},
        {"empty data, array, dictionary and string", R"({ d = <>; a = (); e = {}; s = ""; })",
         Dictionary{{"d", Data{}}, {"a", Array{}}, {"e", Dictionary{}}, {"s", ""}}},
        {"a comma after the last item", "(a, b,)", Array{"a", "b"}},
        {"nesting of every kind", "((a), {k = (<00>);})",
         Array{Array{"a"}, Dictionary{{"k", Array{Data{{0}}}}}}},
        {"comments wherever white space may stand",
         "// leading\n{ /* a */ a /* b */ = // c\n b /**/; } // trailing", Dictionary{{"a", "b"}}},
        {"a comment marker inside a bare string is the string's", "a//b", "a//b"},
        {"a later key replaces an earlier one", "{ a = 1; a = 2; \"\" = 3; }",
         Dictionary{{"a", "2"}, {"", "3"}}},
        {"a string root", "  hello\r\n", "hello"},
    };
    for (const Case& row : cases) {
        foundation::TextPlistReading reading = foundation::parseTextPropertyList(row.text);
        // A successful reading leaves the message empty, so value and error are never both set.
        EXPECT_EQ(reading.error, "") << row.name;
        // Compared as optionals, so a reading without a value fails this row instead of being
        // dereferenced.
        EXPECT_EQ(reading.value, std::optional<Value>(row.value)) << row.name;
    }
}

TEST(TextPropertyLists, RefuseBrokenTextSayingWhereAndWhy) {
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "line 1: the text holds no value"},
        {" // nothing\n", "line 2: the text holds no value"},
        {"{ a = b }", "line 1: expected ';' after the value of \"a\", found '}'"},
        {"{\n a = b;\n c = d\n}", "line 4: expected ';' after the value of \"c\", found '}'"},
        {"{ a b; }", "line 1: expected '=' after the key \"a\", found 'b'"},
        {"{ (x) = y; }", "line 1: a dictionary's key must be a string, not an array"},
        {"{ {} = y; }", "line 1: a dictionary's key must be a string, not a dictionary"},
        {"{ <00> = y; }", "line 1: a dictionary's key must be a string, not data"},
        {"{ ; }", "line 1: expected a key or '}' in the dictionary, found ';'"},
        {"{ a = ; }", "line 1: expected a value, found ';'"},
        {"( a b )", "line 1: expected ',' or ')' after an item of the array, found 'b'"},
        {"(a,,b)", "line 1: expected a value, found ','"},
        {"<0f1>", "line 1: the data holds an odd number of hex digits"},
        {"<0g>", "line 1: the data holds 'g', which is no hex digit"},
        {"\n\"abc", "line 2: the text ends inside the string opened on line 2"},
        {"{ a = (b,\n\n", "line 3: the text ends inside the array opened on line 1"},
        {"{ a = <00", "line 1: the text ends inside the data opened on line 1"},
        {"{ a = b; /* c", "line 1: the text ends inside the comment opened on line 1"},
        {"{ a = b; } x", "line 1: unexpected 'x' after the property list"},
        {"Filter = x;",
         "line 1: unexpected '=' after the property list (a dictionary's entries go inside { and "
         "})"},
        {"\"\\U\"", "line 1: \\U escape with no hex digits after it"},
        {"\"\\UD83D\"",
         "line 1: \\U escape of a high surrogate with no \\U low surrogate after it"},
        {"\"\\UD83D\\U0041\"",
         "line 1: \\U escape of a high surrogate with no \\U low surrogate after it"},
        {"\"\\UDE00\"", "line 1: \\U escape of a low surrogate with no high surrogate before it"},
        {"\"\\200\"",
         "line 1: octal escapes stop at \\177: write the character itself or as \\UXXXX"},
        {"{ a = b;\n c = \"\xFF\"; }", "line 2: the text is not UTF-8"},
        {"\"\xC0\xAF\"", "line 1: the text is not UTF-8"},
        {"\"\xED\xA0\x80\"", "line 1: the text is not UTF-8"},
        {"\x01", "line 1: expected a value, found the control character \\x01"},
        {"\xC3\xA9", "line 1: expected a value, found a non-ASCII character"},
    };
    for (const Case& row : cases) {
        foundation::TextPlistReading reading = foundation::parseTextPropertyList(row.text);
        // Nothing read before the fault is handed out, even when whole entries came first.
        EXPECT_FALSE(reading.value) << row.text;
        EXPECT_EQ(reading.error, row.error) << row.text;
    }
}

// Every text cut short is refused, whatever it was cut in.
TEST(TextPropertyLists, RefuseEveryTruncation) {
    // The outermost brace closes at the very last character, so no shorter piece is complete. The
    // text has a comment of both kinds, both quotes, an escape and data, so the cuts fall inside
    // each of them.
    const std::string whole = "{ // a comment\n Filter = { Bundles = ( \"com.apple.springboard\", "
                              "'x\\U00e9' ); Data = <0fbd>; }; /* c */ }";
    // The whole text must be readable, or the refusals below would prove nothing about cutting it.
    ASSERT_TRUE(foundation::parseTextPropertyList(whole).value);
    // Starts at length 0, the empty text, and stops one character short of the whole.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        foundation::TextPlistReading reading =
            foundation::parseTextPropertyList(whole.substr(0, length));
        EXPECT_FALSE(reading.value) << length;
        EXPECT_NE(reading.error, "") << length;
    }
}

TEST(TextPropertyLists, LimitsHoldAtTheirEdge) {
    // Makes arrays inside one another: a depth of 2 gives "(())".
    auto nested = [](std::size_t depth) {
        return std::string(depth, '(') + std::string(depth, ')');
    };
    // The depth follows the constant, but the message below spells out 512, so changing the limit
    // means changing that text too.
    const std::size_t depth = foundation::plistNestingLimit;
    EXPECT_TRUE(foundation::parseTextPropertyList(nested(depth)).value);
    EXPECT_EQ(foundation::parseTextPropertyList(nested(depth + 1)).error,
              "line 1: the property list nests deeper than 512 levels");
    // A leaf counts as a level, as in the other forms.
    EXPECT_FALSE(
        foundation::parseTextPropertyList(std::string(depth, '(') + "a" + std::string(depth, ')'))
            .value);
    // Far past the limit, the text must be refused while it is being read; a parser that first
    // descended through all the levels could run out of stack.
    EXPECT_FALSE(foundation::parseTextPropertyList(nested(300000)).value);

    foundation::TextPlistLimits small;
    // The containers count too: an array with four items makes five values, and a fifth item makes
    // six.
    small.values = 5;
    EXPECT_TRUE(foundation::parseTextPropertyList("(a, b, c, d)", small).value);
    EXPECT_EQ(foundation::parseTextPropertyList("(a, b, c, d, e)", small).error,
              "line 1: the property list holds more than 5 values");
    // One dictionary, two keys and two values make exactly five; a third entry makes seven.
    EXPECT_TRUE(foundation::parseTextPropertyList("{ a = b; c = d; }", small).value)
        << "a dictionary's keys count as values";
    EXPECT_FALSE(foundation::parseTextPropertyList("{ a = b; c = d; e = f; }", small).value);

    // Puts the default limits back, so the byte limit is the only one lowered from here on.
    small = {};
    small.bytes = 10;
    EXPECT_TRUE(foundation::parseTextPropertyList("0123456789", small).value);
    // The message gives no line, unlike the others, because it concerns the text as a whole.
    EXPECT_EQ(foundation::parseTextPropertyList("0123456789a", small).error,
              "the text is larger than 10 bytes");
}

// The platform's reader takes the text form beside XML and binary, and gives the same values.
TEST(TextPropertyLists, ReadThroughThePlatformsReaderAsTheOtherForms) {
    // The same dictionary is compared with all three forms, so they are shown to agree with one
    // another too.
    Value expected =
        Dictionary{{"Filter", Dictionary{{"Bundles", Array{"com.apple.springboard"}}}}};
    EXPECT_EQ(foundation::parsePropertyList(bytesOf(filterList)), expected);
    for (auto format : {foundation::PlistFormat::Xml, foundation::PlistFormat::Binary})
        EXPECT_EQ(
            foundation::parsePropertyList(foundation::serializePropertyList(expected, format)),
            expected);

    // The message shows which reader was chosen. A text beginning with an XML tag goes to the XML
    // reader, even after a space, although '<' opens data in the text form, and "bplist00" leads
    // to the binary one. The words "not a plist" go to the text reader, which takes "not" as a
    // bare string and stops at what follows.
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {{}, "the property list is empty"},
        {bytesOf("not a plist"), "line 1: unexpected 'a' after the property list"},
        {bytesOf("<?xml version=\"1.0\"?><plist><dict><key>a</key>"),
         "no readable XML property list"},
        {bytesOf(" <plist version=\"1.0\"><dict>"), "no readable XML property list"},
        {bytesOf("bplist00\x01\x02"),
         "no readable binary property list, or one that nests deeper than 512 levels or expands "
         "to more than 1048576 values"},
    };
    for (const Case& row : cases) {
        // Unlike parsePropertyList, this call also says why nothing was read, so the reason can be
        // checked along with the missing value.
        foundation::PropertyListReading reading = foundation::readPropertyListBytes(row.bytes);
        EXPECT_FALSE(reading.value) << row.error;
        EXPECT_EQ(reading.error, row.error);
    }
}

} // namespace
