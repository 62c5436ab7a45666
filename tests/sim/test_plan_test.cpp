// What orlet-sim test runs and says: scripts and folders, profiles, shards that cover the runs
// once, and text made fit for its XML report.

#include "sim/ipc/profiles.h"
#include "sim/testrun/test_plan.h"
#include "sim/testrun/test_reports.h"
#include "testing/device_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

// Five scripts on two profiles make ten cases. The profile changes fastest, so the second case is
// still a.sim, now on iphone7.
std::vector<sim::TestCase> someCases() {
    return sim::testCases({"a.sim", "b.sim", "c.sim", "d.sim", "e.sim"}, {"iphone5s", "iphone7"});
}

TEST(TestPlan, ShardsCoverEveryCaseOnceInEqualShares) {
    std::vector<sim::TestCase> cases = someCases();
    ASSERT_EQ(cases.size(), 10u);
    EXPECT_EQ(cases[1].name(), "a.sim on iphone7");
    // The counts cover a single shard, uneven splits, one case each and more shards than cases.
    // With 12 shards some shares must be empty, and that is no error.
    for (int count : {1, 3, 4, 10, 12}) {
        std::multiset<std::string> seen;
        for (int index = 1; index <= count; ++index) {
            std::vector<sim::TestCase> share = sim::shareOf(cases, {index, count});
            // The division rounds down, so ten cases in 3 shards allow shares of 3 or 4, and in 12
            // shards shares of 0 or 1.
            EXPECT_LE(share.size(), cases.size() / count + 1) << index << "/" << count;
            EXPECT_GE(share.size(), cases.size() / count) << index << "/" << count;
            for (const sim::TestCase& test : share)
                seen.insert(test.name());
        }
        // The multiset keeps repeats, so its size shows that ten cases were handed out in all. The
        // set then shows they were ten different ones; without it, a case run twice could hide one
        // left out.
        EXPECT_EQ(seen.size(), cases.size()) << count;
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), cases.size()) << count;
    }
    // The same share every time: the order is the cases'.
    std::vector<sim::TestCase> again = sim::shareOf(someCases(), {2, 3});
    EXPECT_EQ(again.front().name(), sim::shareOf(cases, {2, 3}).front().name());
}

TEST(TestPlan, ProfilesAndShardsAreCheckedBeforeAnythingRuns) {
    EXPECT_EQ(sim::testProfiles("all").size(), sim::namedProfiles().size());
    // A profile named twice is kept once, at the place of its first mention.
    EXPECT_EQ(sim::testProfiles("iphone7,iphone5s,iphone7"),
              (std::vector<std::string>{"iphone7", "iphone5s"}));
    // Shards count from 1 up to and including the count, so "0/4" and "3/2" are both out of range.
    EXPECT_EQ(sim::parseShard("2/3").index, 2);
    for (const char* shard : {"3/2", "0/4", "1/0", "-1/2", "1", "a/b", "1/2/3", ""})
        EXPECT_THROW(sim::parseShard(shard), sim::UsageError) << shard;
    // An empty piece is an error, not skipped: a trailing comma, a doubled comma and an empty list
    // are all refused.
    for (const char* profiles : {"iphone8", "iphone7,", "", "iphone7,,iphone5s"})
        EXPECT_THROW(sim::testProfiles(profiles), sim::UsageError) << profiles;
    // EXPECT_THROW would check only the type. The message is caught here because it must quote the
    // name as the user typed it.
    try {
        sim::testProfiles("iphone77");
        FAIL();
    } catch (const sim::UsageError& error) {
        EXPECT_NE(std::string(error.what()).find("unknown profile 'iphone77'"), std::string::npos);
    }
}

TEST(TestPlan, AFolderGivesItsScriptsInNameOrder) {
    ScratchFolder folder{"plan"};
    // The files are made out of name order so that the sorting shows. Each stream is a temporary
    // that closes at the end of its statement, so the content is on disk before the folder is
    // read.
    for (const char* name : {"b.sim", "a.sim", "notes.txt"})
        std::ofstream(folder / name) << "boot\n";
    // A folder whose name ends like a script's is neither listed as a script nor searched.
    std::filesystem::create_directory(folder / "sub.sim");
    std::filesystem::create_directory(folder / "empty");
    // Only the scripts inside a folder are sorted; the arguments keep their order. A script named
    // again is run again, so the result is a, b, a, unlike the profiles, where repeats are
    // dropped.
    EXPECT_EQ(sim::testScripts({folder.string(), (folder / "a.sim").string()}),
              (std::vector<std::string>{(folder / "a.sim").string(), (folder / "b.sim").string(),
                                        (folder / "a.sim").string()}));
    try {
        sim::testScripts({(folder / "empty").string()});
        FAIL();
    } catch (const sim::UsageError& error) {
        EXPECT_EQ(std::string(error.what()), "no scripts in " + (folder / "empty").string());
    }
    EXPECT_THROW(sim::testScripts({(folder / "missing.sim").string()}), sim::UsageError);
    // The path exists but is neither a folder nor a regular file, so being there is not enough.
    EXPECT_THROW(sim::testScripts({"/dev/null"}), sim::UsageError);
}

TEST(TestReports, XmlTextHoldsOnlyWhatXmlCan) {
    // Line ends and tabs are escaped only in attributes, where an XML parser would otherwise turn
    // them into spaces. Each byte that is not part of valid UTF-8 gets its own replacement
    // character, so the three bytes of the surrogate give three. The nul row states its length
    // because a string made from a plain literal would end at the nul and be empty.
    struct Row {
        const char* name;
        std::string text;
        bool attribute;
        std::string xml;
    } rows[] = {
        {"markup", "a<b>&\"c\"'", false, "a&lt;b&gt;&amp;\"c\"'"},
        {"quotes in an attribute", "\"'", true, "&quot;&apos;"},
        {"line ends in an attribute", "a\nb\tc\r", true, "a&#10;b&#9;c&#13;"},
        {"line ends in text", "a\nb\tc", false, "a\nb\tc"},
        {"control characters", std::string("a\x01\x1b[0m", 6), false,
         "a\xEF\xBF\xBD\xEF\xBF\xBD[0m"},
        {"no UTF-8", "\xff\xc3", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong form", "\xc0\xaf", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xed\xa0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a nul", std::string("\0", 1), false, "\xEF\xBF\xBD"},
        {"text of any script", "é ✓ 🔋", false, "é ✓ 🔋"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(sim::xmlText(row.text, row.attribute), row.xml) << row.name;
}

} // namespace
