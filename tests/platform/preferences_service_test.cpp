// The platform's preferences service: what a settings app writes through it, and how it reads a
// file it did not write.

#include "platform/foundation/environment.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/preferences_service.h"
#include "platform/platform.h"
#include "testing/device_folder.h"
#include "testing/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Dictionary;
using foundation::Value;
using platform::PreferencesService;

// Runs the shared preferences service against a scratch device folder and compares its answers
// with the bytes on disk. A change goes in through setValue, waits in the service where value
// already sees it, and reaches the domain's property list at synchronize, which answers nullopt
// when nothing went wrong. Tests also put files in place behind the service's back, as raw bytes,
// a link or a plist, and check how it reads and replaces them. Each test has its own root, but the
// service is reached through one shared accessor, so platform::setUp must have pointed the
// platform at that root first.
constexpr const char* domain = "com.brennix.OrletPrefs";

class PreferencesFiles : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setUp(platform::Profile{}, root.string(), "com.apple.Preferences");
    }

    fs::path file() const { return root.preferencesFile(); }
    std::vector<std::uint8_t> bytes() const { return fileBytes(file()); }
    // Every entry of the preferences folder: the file, and nothing left beside it.
    std::vector<std::string> folderEntries() const {
        // directory_iterator promises no order, so the result can be compared directly only
        // because a single name is expected.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file().parent_path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Sets and synchronizes in one step, so the change is on disk on return. A failed ASSERT here
    // leaves only this helper, and the calling test runs on.
    void set(const char* key, Value value) {
        ASSERT_TRUE(service().setValue(domain, key, std::move(value)));
        ASSERT_EQ(service().synchronize(domain), std::nullopt);
    }
    static PreferencesService& service() { return PreferencesService::shared(); }

    DeviceFolder root{"preferences"};
};

TEST_F(PreferencesFiles, ASynchronizedChangeIsTheWholeFileInBinaryWithEachValueItsType) {
    root.writePreferences({{"darkMode", 2}, {"customTMB", true}});
    const Value from = Value(foundation::Date{505'000'000});
    // One value of each of six kinds: boolean, integer, real, date, array and string. None of the
    // keys is in the starting file, so the merge with darkMode and customTMB shows as well.
    const std::vector<std::pair<const char*, Value>> values = {
        {"enabled", Value(false)},
        {"bannerMode", Value(1)},
        {"switchesPerPage", Value(2.5)},
        {"fromDate", from},
        {"EnabledIdentifiers", Value(Array{Value("com.a3tweaks.switch.wifi")})},
        {"note", Value("text")},
    };
    std::vector<std::uint8_t> before = bytes();
    for (const auto& [key, value] : values)
        service().setValue(domain, key, value);
    EXPECT_EQ(bytes(), before) << "nothing is written before the domain is synchronized";
    EXPECT_EQ(service().value(domain, "bannerMode"), Value(1)) << "what waits reads back";
    ASSERT_EQ(service().synchronize(domain), std::nullopt);

    std::vector<std::uint8_t> written = bytes();
    // The next line reads eight bytes, so a shorter file has to end the test here.
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 8), "bplist00");
    // From here on root and file name the parsed contents and hide the fixture's members;
    // folderEntries still uses the fixture's own.
    std::optional<Value> root = foundation::parsePropertyList(written);
    ASSERT_TRUE(root && root->dictionary());
    const Dictionary& file = *root->dictionary();
    EXPECT_EQ(file.at("darkMode"), Value(2)) << "what was in the file stays";
    EXPECT_EQ(file.at("customTMB"), Value(true));
    for (const auto& [key, value] : values) {
        // The kind is checked apart from the value, so the result does not hang on how equality
        // treats two different kinds.
        EXPECT_EQ(file.at(key).kind(), value.kind()) << key;
        EXPECT_EQ(file.at(key), value) << key;
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"com.brennix.OrletPrefs.plist"});
}

TEST_F(PreferencesFiles, ALinkAtTheFileIsReplacedNeverWrittenThrough) {
    fs::path elsewhere = root / "elsewhere.plist";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // link is made.
    std::ofstream(elsewhere) << "the link's target";
    fs::create_symlink(elsewhere, file());
    EXPECT_EQ(service().value(domain, "enabled"), Value()) << "a link is not read either";
    set("enabled", Value(false));
    // is_symlink looks at the entry itself without following it, so this shows that a plain file
    // now has the name.
    EXPECT_FALSE(fs::is_symlink(file()));
    EXPECT_EQ(fileText(elsewhere), "the link's target");
    EXPECT_EQ(service().value(domain, "enabled"), Value(false));
}

TEST_F(PreferencesFiles, ADamagedFileReadsEmptyAndStaysUntilSomethingIsSet) {
    // Three kinds of damage: a binary header with nothing usable after it, XML that is never
    // closed, and a well-formed list whose root is an array instead of a dictionary.
    const std::vector<std::vector<std::uint8_t>> damaged = {
        {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xFF},
        {'<', 'p', 'l', 'i', 's', 't', '>'},
        foundation::serializePropertyList(Value(Array{Value(1)}), foundation::PlistFormat::Xml),
    };
    for (const std::vector<std::uint8_t>& file : damaged) {
        // From the second round on, this overwrites a file in which the service has just stored
        // bannerMode. The empty answer below therefore also needs the service to notice the new
        // contents and not repeat what it wrote.
        writeBytes(this->file(), file);
        EXPECT_EQ(service().values(domain), Dictionary());
        EXPECT_EQ(service().synchronize(domain), std::nullopt) << "nothing waited";
        EXPECT_EQ(bytes(), file) << "a read leaves the file as it was";
        set("bannerMode", Value(1));
        std::optional<Value> now = foundation::parsePropertyList(bytes());
        ASSERT_TRUE(now);
        // Nothing of the damaged file is carried over, not even the array's readable 1.
        EXPECT_EQ(*now, Value(Dictionary{{"bannerMode", Value(1)}}));
    }
}

TEST_F(PreferencesFiles, AReaderOfTheOldFileReadsItWholeAfterTheChange) {
    root.writePreferences({{"darkMode", 2}});
    std::vector<std::uint8_t> old = bytes();
    // Opened before the change, so the stream stays on the old file even after another file takes
    // its name.
    std::ifstream reader(file(), std::ios::binary);
    set("darkMode", Value(1));
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(reader), {}), old)
        << "the new file took the name; the old one was never written into";
    EXPECT_EQ(service().value(domain, "darkMode"), Value(1));
}

TEST_F(PreferencesFiles, NoneRemovesAKey) {
    root.writePreferences({{"darkMode", 2}, {"bannerMode", 1}});
    set("darkMode", Value());
    EXPECT_EQ(service().values(domain), (Dictionary{{"bannerMode", Value(1)}}));
}

TEST_F(PreferencesFiles, OnlyANameOfOneFileIsADomain) {
    // Refused are the empty name, names with a slash, a leading dot or dash, and a space. setValue
    // must turn down the same names, since the domain becomes part of a file path.
    for (const char* name : {"", "../../../etc/passwd", "a/b", ".hidden", "-flag", "a b"}) {
        EXPECT_FALSE(PreferencesService::isDomain(name)) << name;
        EXPECT_FALSE(service().setValue(name, "key", Value(1))) << name;
    }
    EXPECT_FALSE(PreferencesService::isDomain(std::string(256, 'a')));
    for (const char* name : {"com.brennix.OrletPrefs", "a", "com.fennick.colorbanners", "x_y-z"})
        EXPECT_TRUE(PreferencesService::isDomain(name)) << name;
    // The answer is a path as the device sees it, without the scratch root in front.
    EXPECT_EQ(PreferencesService::devicePathOf(domain),
              "/var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist");
}

} // namespace
