// The device script's touch, rotation and view commands: which words they take.

#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "sim/script/script_queries.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(TouchCommands, TakeTheirWordsOrSayWhy) {
    struct Case {
        const char* command;
        Words words;
        bool accepted;
    };
    // A point is two finite numbers joined by one comma; signs, fractions and exponents are
    // allowed, so "-5.5,1e2" is read. A word with a comma that is no point, such as "1,x", is
    // refused and not taken as a view's name. A pan needs at least one point after its start, and
    // "hold" may only come last. For a slide, "1e39" is refused: it fits a double but is past the
    // largest float, about 3.4e38. A rotation takes whole numbers within range, even 7 and -1 at
    // this stage.
    const Case cases[] = {
        {"tap", {"powerSavingButton"}, true},
        {"tap", {"160,300"}, true},
        {"tap", {"-5.5,1e2"}, true},
        {"tap", {"swiper", "in=com.apple.MobileSMS"}, true},
        {"tap", {}, false},
        {"tap", {"a", "b"}, false},
        {"tap", {"1,x"}, false},
        {"tap", {"swiper", "in="}, false},
        {"pan", {"swiper", "150,285"}, true},
        {"pan", {"swiper", "150,285", "150,320.5", "hold"}, true},
        {"pan", {"160,390", "150,285"}, true},
        {"pan", {"swiper"}, false},
        {"pan", {"swiper", "hold"}, false},
        {"pan", {"swiper", "150"}, false},
        {"pan", {"swiper", "150,285,3"}, false},
        {"pan", {"swiper", "nan,3"}, false},
        {"pan", {"swiper", "hold", "150,285"}, false},
        {"slide", {"brightnessSlider", "0.25", "0.75"}, true},
        {"slide", {"brightnessSlider", "0.5", "release"}, true},
        {"slide", {"brightnessSlider", "release"}, true},
        {"slide", {"brightnessSlider"}, false},
        {"slide", {"brightnessSlider", "half"}, false},
        {"slide", {"brightnessSlider", "1e39"}, false},
        {"rotate", {"3"}, true},
        {"rotate", {"0"}, true},
        {"rotate", {"7"}, true},
        {"rotate", {"-1"}, true},
        {"rotate", {}, false},
        {"rotate", {"3", "4"}, false},
        {"rotate", {"left"}, false},
        {"rotate", {"3.5"}, false},
        {"rotate", {"99999999999999999999"}, false},
    };
    for (const Case& c : cases) {
        const sim::ScriptCommand* command = sim::findScriptCommand(c.command);
        // An assertion, because the command is dereferenced below and a misspelt name in the table
        // would otherwise crash the test.
        ASSERT_NE(command, nullptr) << c.command;
        std::string line = c.command;
        for (const std::string& word : c.words)
            line += " " + word;
        // Only parse is called, so these rows check the words and run no command.
        if (c.accepted)
            EXPECT_NO_THROW(command->parse(*command, c.words)) << line;
        else
            EXPECT_THROW(command->parse(*command, c.words), sim::ScriptError) << line;
    }
}

TEST(TouchCommands, ViewQueriesNameTheirView) {
    sim::QueryRequest request = sim::parseQuery({"view", "titleLabel", "in=com.apple.springboard"});
    // Words of the form key=value go to the options and the rest to the arguments, so "in=…" does
    // not count as a second view name.
    EXPECT_EQ(request.arguments, Words{"titleLabel"});
    EXPECT_EQ(request.options.at("in"), "com.apple.springboard");
    // The text form puts "show" in front and joins the arguments and options again, giving the
    // line a script would hold.
    EXPECT_EQ(request.text(), "show view titleLabel in=com.apple.springboard");
    EXPECT_THROW(sim::parseQuery({"view"}), sim::ScriptError);
    EXPECT_THROW(sim::parseQuery({"view", "a", "b"}), sim::ScriptError);
    // The number of arguments depends on the query: "view" needs exactly one, "windows" takes
    // none.
    EXPECT_THROW(sim::parseQuery({"windows", "a"}), sim::ScriptError);
    EXPECT_EQ(sim::parseQuery({"windows"}).arguments, Words{});
}

} // namespace
