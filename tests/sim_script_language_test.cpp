// The pieces of the device script that are pure rules: splitting words, paths into answers, the
// values `prefs` writes, and the profile's form in the device folder.

#include "sim/errors.h"
#include "sim/json_path.h"
#include "sim/preferences.h"
#include "sim/profiles.h"
#include "sim/words.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(ScriptWords, SplitAsAShellSplits) {
    struct Case {
        const char* line;
        Words words;
    };
    // Blank lines and comment lines give no words at all, whereas "" and '' give an empty word
    // each. Quotes hold spaces together, so the quoted query in the "expect" row is a single word.
    // A backslash before a space or a # makes it part of the word. In double quotes it does so for
    // the quote mark, but "\n" keeps both characters.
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
    // Each line breaks off inside something begun: a double quote, a single quote or an escape. No
    // partial list of words is returned.
    for (const char* line : {"say \"open", "say 'open", "say trailing\\"})
        EXPECT_THROW(sim::splitWords(line), sim::ScriptError) << line;
}

TEST(JsonPathTest, FindsKeysIndexesAndLengths) {
    nlohmann::json answer = nlohmann::json::parse(R"({
        "hooks": [{"class": "SpringBoard", "selector": "a:"}, {"class": "SBUIController"}],
        "log": [], "text": "héllo😀", "object": {"length": 7}, "n": null
    })");
    struct Case {
        const char* path;
        // No value means that the path found nothing; a null inside the optional means that it
        // found a null.
        std::optional<nlohmann::json> found;
    };
    // What "length" means depends on what it is asked of: 2 for the list of hooks, 2 for the text
    // "a:", 0 for the empty log, and the stored member for an object that has one. Null has no
    // length.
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
    // The comparison is with an optional, so a path that leads nowhere is an ordinary result here
    // and not an exception.
    for (const Case& c : cases)
        EXPECT_EQ(sim::JsonPath::parse(c.path).find(answer), c.found) << c.path;
}

TEST(JsonPathTest, RefusesPathsThatCannotBeRead) {
    // A path starts with a name, has one between dots, and takes only whole numbers from 0 up in
    // brackets. "a[0]b" lacks the dot after the bracket, and "[1" lacks its closing one.
    for (const char* path : {"", ".a", "a.", "a..b", "a[", "a[x]", "a[-1]", "a[0]b", "[1"})
        EXPECT_THROW(sim::JsonPath::parse(path), sim::ScriptError) << path;
}

TEST(PreferenceValues, ReadAsTheScriptStates) {
    using Entry = sim::Preferences::Entry;
    using Time = sim::Preferences::TimeOfDay;
    using foundation::Value;
    struct Case {
        const char* text;
        Entry entry;
    };
    // The order of attempts shows in the edge rows: "24:00" and "12:60" look like times but are
    // out of range, so they become texts. 9223372036854775807 is the largest signed 64-bit integer
    // and stays a number, while one more does not. "+3" loses its sign, and "[]" is an empty list,
    // not a text.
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
    // Each named profile goes to JSON and back, with a zone and lacking classes set on a copy, so
    // the named ones stay as they are.
    for (const sim::NamedProfile& named : sim::namedProfiles()) {
        platform::Profile profile = named.profile;
        profile.timeZone = "Europe/Paris";
        profile.lacking = {"SBBannerController", "_CDBatterySaver"};
        platform::Profile read = sim::profileFromJson(sim::profileToJson(profile));
        // Equality is judged on the JSON form, and the profile's name is printed to tell which one
        // failed.
        EXPECT_EQ(sim::profileToJson(read), sim::profileToJson(profile)) << named.name;
    }
    // The machine alone does not make a profile; reading it throws instead of completing it
    // silently.
    EXPECT_THROW(sim::profileFromJson(nlohmann::json::parse(R"({"machine":"iPhone6,2"})")),
                 std::runtime_error);
}

TEST(DeviceProfiles, DefaultIsTheIphone5sOnIos935) {
    platform::Profile defaults;
    // The front entry stands for the default, so a change to the defaults or to the order of the
    // names has to keep the two equal.
    EXPECT_EQ(sim::profileToJson(sim::namedProfiles().front().profile),
              sim::profileToJson(defaults));
    std::optional<platform::Profile> seven = sim::findProfile("iphone7");
    // The checks below dereference the optional, so the test stops here if the name is unknown.
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->systemVersion, "10.3.1");
    EXPECT_EQ(seven->machine, "iPhone9,1");
    EXPECT_FALSE(sim::findProfile("nokia"));
}

} // namespace
