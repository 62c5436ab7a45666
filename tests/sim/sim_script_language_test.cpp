// The pieces of the device script that are pure rules: splitting words, paths into answers, the
// values `prefs` writes, and the profile's form in the device folder.

#include "sim/device/preferences.h"
#include "sim/errors.h"
#include "sim/ipc/profiles.h"
#include "sim/script/json_path.h"
#include "sim/word_shapes.h"
#include "sim/words.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Words = std::vector<std::string>;

// The shapes of option words, a row each for what is taken and what is refused.
TEST(ScriptWords, ShapesOfOptionValues) {
    struct Case {
        bool (*check)(std::string_view);
        const char* text;
        bool taken;
    } cases[] = {
        {sim::isVersion, "9.3", true},
        {sim::isVersion, "10.3.1", true},
        {sim::isVersion, "9", false},
        {sim::isVersion, "9.3.5.1", false},
        {sim::isVersion, "9..3", false},
        {sim::isVersion, "9.3.", false},
        {sim::isModel, "iPhone6,2", true},
        {sim::isModel, "iPad", false},
        {sim::isModel, "iPhone,2", false},
        {sim::isModel, "6,2", false},
        {sim::isModel, "iPhone6,", false},
        {sim::isModel, "iPhone6,2a", false},
        {sim::isClassName, "_UIBackdropView", true},
        {sim::isClassName, "SB2", true},
        {sim::isClassName, "2SB", false},
        {sim::isClassName, "", false},
        {sim::isClassName, "SB-View", false},
        {sim::isBundleIdentifier, "com.apple.mobilesms", true},
        {sim::isBundleIdentifier, "9-a.b", true},
        {sim::isBundleIdentifier, ".com", false},
        {sim::isBundleIdentifier, "com/apple", false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(row.check(row.text), row.taken) << row.text;

    // The hour may have one or two digits but the minutes need exactly two: "9:05" gives 9 and 5,
    // while "9:5" gives nothing. The ranges end at 23 and 59.
    const std::pair<const char*, std::optional<std::pair<int, int>>> times[] = {
        {"09:41", std::pair{9, 41}}, {"9:05", std::pair{9, 5}}, {"23:59", std::pair{23, 59}},
        {"24:00", std::nullopt},     {"9:5", std::nullopt},     {"123:00", std::nullopt},
        {":30", std::nullopt},       {"12:60", std::nullopt},   {"1a:00", std::nullopt},
    };
    for (const auto& [text, time] : times)
        EXPECT_EQ(sim::timeOfDay(text), time) << text;

    // A dot needs digits on both sides, and signs and exponents are refused, so "-1" and "1e3"
    // give nothing although a general number parser would take them.
    const std::pair<const char*, std::optional<double>> decimals[] = {
        {"320", 320.0},       {"0.25", 0.25},        {".5", std::nullopt}, {"1.", std::nullopt},
        {"-1", std::nullopt}, {"1e3", std::nullopt}, {"", std::nullopt},   {"1.2.3", std::nullopt},
    };
    for (const auto& [text, value] : decimals)
        EXPECT_EQ(sim::decimalOf(text), value) << text;
    // Four hundred nines have the right shape but lie past the largest double, about 1.8e308. The
    // result must be nothing, not infinity, so the shape alone doesn't decide.
    EXPECT_EQ(sim::decimalOf(std::string(400, '9')), std::nullopt) << "too large for a double";
}

TEST(ScriptWords, SplitAsAShellSplits) {
    struct Case {
        const char* line;
        Words words;
    };
    // A # opens a comment only where a word would begin, so a#b stays whole. Quotes join onto the
    // text beside them, as ab"cd"'ef' becomes abcdef, and an empty pair still makes a word. In
    // double quotes a backslash is dropped before a quote but kept before n; in single quotes it
    // is always plain text.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"boot", {"boot"}},
        {"  wait   2  ", {"wait", "2"}},
        {"# a comment", {}},
        {"wait 2 # the rest is a comment", {"wait", "2"}},
        {"post darwin a#b", {"post", "darwin", "a#b"}},
        {"expect 'show hooks in=x' hooks.length == 3",
         {"expect", "show hooks in=x", "hooks.length", "==", "3"}},
        {R"(say "a \"quoted\" word")", {"say", R"(a "quoted" word)"}},
        {R"(say "keeps \n as it is")", {"say", R"(keeps \n as it is)"}},
        {R"(say 'single \ keeps backslashes')", {"say", R"(single \ keeps backslashes)"}},
        {R"(say a\ b)", {"say", "a b"}},
        {R"(say \#not-a-comment)", {"say", "#not-a-comment"}},
        {R"(say "" '')", {"say", "", ""}},
        {R"(say ab"cd"'ef')", {"say", "abcdef"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::splitWords(c.line), c.words) << c.line;
}

TEST(ScriptWords, RefuseUnfinishedQuotesAndEscapes) {
    // A line that ends inside a quote or right after a backslash is an error. The words already
    // read are not returned, so a script can't run on half a command.
    for (const char* line : {"say \"open", "say 'open", "say trailing\\"})
        EXPECT_THROW(sim::splitWords(line), sim::ScriptError) << line;
}

TEST(JsonPathTest, FindsKeysIndexesAndLengths) {
    nlohmann::json answer = nlohmann::json::parse(R"({
        "hooks": [{"class": "SpringBoard", "selector": "a:"}, {"class": "SBUIController"}],
        "log": [], "text": "héllo😀", "object": {"length": 7}, "n": null
    })");
    // An empty `found` means the path leads nowhere. That differs from a JSON null that is there:
    // "n" finds a null value, while "n.length" finds nothing.
    struct Case {
        const char* path;
        std::optional<nlohmann::json> found;
    };
    // In the text, héllo counts five and the emoji two, which makes 7; counting UTF-8 bytes would
    // give 10. The 7 of "object.length" comes from elsewhere: it is the value of the object's own
    // "length" key, not its number of keys, which is 1.
    const Case cases[] = {
        {"hooks[0].class", "SpringBoard"},
        {"hooks[1].class", "SBUIController"},
        {"hooks.length", 2},
        {"log.length", 0},
        {"text.length", 7}, // UTF-16 units: the emoji is two
        {"object.length", 7},
        {"hooks[0].selector.length", 2},
        {"n", nullptr},
        {"hooks[2]", std::nullopt},
        {"hooks[0].missing", std::nullopt},
        {"log[0]", std::nullopt},
        {"text[0]", std::nullopt},
        {"n.length", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::JsonPath::parse(c.path).find(answer), c.found) << c.path;
}

TEST(JsonPathTest, AQuotedKeyInBracketsMayHoldDots) {
    // Each key here would trip a parser that splits at dots or stops at the first closing bracket:
    // one holds dots, one holds a bracket and one is empty.
    nlohmann::json answer = nlohmann::json::parse(R"({"system": {"switches": {
        "com.a3tweaks.switch.wifi": true, "a]b": 1, "": 2}}, "list": [{"k.v": "x"}]})");
    // Unquoted, the switch name would be read as four keys, one inside the other. In ["a]b"] the
    // bracket inside the quotes belongs to the key. The last row shows that a path may go on after
    // a quoted key: it ends at the length of "x", 1.
    const std::pair<const char*, nlohmann::json> cases[] = {
        {R"(system.switches["com.a3tweaks.switch.wifi"])", true},
        {R"(system.switches['com.a3tweaks.switch.wifi'])", true},
        {R"(system["switches"]["a]b"])", 1},
        {R"(system.switches[""])", 2},
        {R"(list[0]["k.v"].length)", 1},
    };
    for (const auto& [path, found] : cases)
        EXPECT_EQ(sim::JsonPath::parse(path).find(answer), found) << path;
}

TEST(JsonPathTest, RefusesPathsThatCannotBeRead) {
    // These fail in `parse`, before there is an answer to search, whereas a well-formed path that
    // matches nothing parses and makes `find` return nothing. After a closing bracket a further
    // key needs its dot, so "a[0]b" is refused.
    for (const char* path : {"", ".a", "a.", "a..b", "a[", "a[x]", "a[-1]", "a[0]b", "[1", "a[\"b]",
                             "a['b\"]", "a[\"b\"", "a[\"b\"]c"})
        EXPECT_THROW(sim::JsonPath::parse(path), sim::ScriptError) << path;
}

TEST(ScriptWords, FlagsAreYesNoTrueFalseOrOnOff) {
    // Words are matched exactly, in lower case. Anything else gives nullopt, not false, so a
    // caller can tell a mistyped flag from a "no".
    for (const char* word : {"yes", "true", "on"})
        EXPECT_EQ(sim::flagWord(word), true) << word;
    for (const char* word : {"no", "false", "off"})
        EXPECT_EQ(sim::flagWord(word), false) << word;
    for (const char* word : {"", "YES", "1", "y", "maybe"})
        EXPECT_EQ(sim::flagWord(word), std::nullopt) << word;
}

TEST(ScriptWords, TheNearestWordIsOfferedOnlyWhenClose) {
    // The accepted slips are a dropped letter, two swapped letters and an extra hyphen. The empty
    // word is four insertions away from "boot" and "wait", which is too far for an offer.
    const Words names = {"boot", "battery", "brightness", "wait", "lowpower", "screenshot"};
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"bot", "boot"},
        {"wiat", "wait"},
        {"batery", "battery"},
        {"low-power", "lowpower"},
        {"screnshot", "screenshot"},
        {"xyz", std::nullopt},
        {"frobnicate", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [word, meant] : cases)
        EXPECT_EQ(sim::nearestWord(word, names), meant) << word;
}

// A word of more than 64 characters is no slip of the keyboard: no guess, however near.
TEST(ScriptWords, NoWordLongerThan64CharactersIsGuessed) {
    // The limit applies to the word typed, not to the names: the 64-letter word is offered a name
    // of 65. One letter more and nothing is offered, although only the last letter differs from
    // that name.
    const std::string long64(64, 'a');
    const Words names = {long64 + "b"};
    EXPECT_EQ(sim::nearestWord(long64, names), long64 + "b");
    EXPECT_EQ(sim::nearestWord(long64 + "a", names), std::nullopt);
    EXPECT_EQ(sim::nearestWord(std::string(1000000, 'a'), names), std::nullopt);
}

TEST(PreferenceValues, ReadAsTheScriptStates) {
    using Entry = sim::Preferences::Entry;
    using Time = sim::Preferences::TimeOfDay;
    using foundation::Value;
    // An entry holds either a plain value or a time of day, so a row also fixes which kind a text
    // becomes: "22:30" must be a time, not the text "22:30".
    struct Case {
        const char* text;
        Entry entry;
    };
    // No text here is refused; what fits no other form stays a text as written. That covers
    // "TRUE", "0.5", the times out of range and a lone "[". Whole numbers may carry a sign, and
    // "+3" becomes 3. List items lose the spaces around them, so "[ a , b ]" equals "[a,b]", and
    // "[]" is an empty list, not a text.
    const Case cases[] = {
        {"true", Value(true)},
        {"false", Value(false)},
        {"TRUE", Value("TRUE")},
        {"0", Value(0)},
        {"42", Value(42)},
        {"-7", Value(-7)},
        {"+3", Value(3)},
        {"9223372036854775807", Value(9223372036854775807LL)},
        {"9223372036854775808", Value("9223372036854775808")}, // past 64 bits: a text
        {"0.5", Value("0.5")},
        {"22:30", Time{22, 30}},
        {"7:05", Time{7, 5}},
        {"00:00", Time{0, 0}},
        {"24:00", Value("24:00")},
        {"12:60", Value("12:60")},
        {"[a,b]", Value(foundation::Array{Value("a"), Value("b")})},
        {"[ a , b ]", Value(foundation::Array{Value("a"), Value("b")})},
        {"[]", Value(foundation::Array{})},
        {"[", Value("[")},
        {"", Value("")},
        {"some text", Value("some text")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::Preferences::parseEntry(c.text), c.entry) << c.text;
}

TEST(DeviceProfiles, RoundTripThroughTheDeviceFolder) {
    // The time zone and the lacking classes are set by hand so that the trip carries known values
    // in those fields, whatever the named profile holds.
    for (const sim::NamedProfile& named : sim::namedProfiles()) {
        platform::Profile profile = named.profile;
        profile.timeZone = "Europe/Paris";
        profile.lacking = {"SBBannerController", "_CDBatterySaver"};
        platform::Profile read = sim::profileFromJson(sim::profileToJson(profile));
        // Profiles are compared by their JSON form, so the test sees just the fields that
        // profileToJson writes. A new field has to be written there before this check covers it.
        EXPECT_EQ(sim::profileToJson(read), sim::profileToJson(profile)) << named.name;
    }
    // A lone machine is not enough: the reader throws instead of filling the other fields with
    // defaults.
    EXPECT_THROW(sim::profileFromJson(nlohmann::json::parse(R"({"machine":"iPhone6,2"})")),
                 std::runtime_error);
}

TEST(DeviceProfiles, DefaultIsTheIphone5sOnIos935) {
    platform::Profile defaults;
    // The order of the named profiles matters: the first must equal a default-constructed Profile,
    // so putting another in front or changing a default on one side breaks this.
    EXPECT_EQ(sim::profileToJson(sim::namedProfiles().front().profile),
              sim::profileToJson(defaults));
    std::optional<platform::Profile> seven = sim::findProfile("iphone7");
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->systemVersion, "10.3.1");
    EXPECT_EQ(seven->machine, "iPhone9,1");
    EXPECT_FALSE(sim::findProfile("nokia"));
    // Looking up by machine must lead to the same profile as looking up by name, and an unknown
    // machine gives nothing rather than the nearest model.
    std::optional<platform::Profile> byModel = sim::findProfileOfMachine("iPhone9,1");
    ASSERT_TRUE(byModel);
    EXPECT_EQ(sim::profileToJson(*byModel), sim::profileToJson(*seven));
    EXPECT_FALSE(sim::findProfileOfMachine("iPhone99,1"));
}

} // namespace
