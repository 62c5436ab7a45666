/*
 * Checks the platform layer's values, strings, formats, property lists, main queue, notifications,
 * log and file replacement against fixed results. The tests that use the shared queue,
 * notification hub or log call platform::setUp first, as do those that send messages to boxed
 * objects. Time on the queue moves only when a test moves it, so closures and posted notifications
 * wait until runDue or advance is called. The DeviceFiles tests write files by their path on the
 * device into a scratch folder and read them back through the same path mapping.
 */
#include "Foundation/NSArray.h"
#include "Foundation/NSObjCRuntime.h"
#include "platform/foundation/cf_types.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/format.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/plist_nesting.h"
#include "platform/foundation/replace_file.h"
#include "platform/foundation/value.h"
#include "platform/platform.h"
#include "testing/device_folder.h"
#include "testing/files.h"
#include "testing/plist_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using foundation::Value;

namespace {

// A value and what each of its four number readings must give.
struct ConversionCase {
    Value value;
    bool boolValue;
    std::int32_t intValue;
    std::int64_t integerValue;
    float floatValue;
};

TEST(Conversions, FollowThePlatform) {
    // Numbers and texts too large for an int are treated differently. The integer 5000000000
    // wraps, keeping its low 32 bits (5000000000 - 4294967296 = 705032704), while a double such as
    // 1e300 and a long text stop at the type's limit. A text is read from its leading number,
    // after blanks, up to the first character that does not fit: "9.3.5" gives 9 and 9.3. As a
    // truth value, a text with a leading sign or zero is false here, even "+8" and "007".
    const ConversionCase cases[] = {
        {Value(), false, 0, 0, 0},
        {Value(true), true, 1, 1, 1},
        {Value(false), false, 0, 0, 0},
        {Value(0), false, 0, 0, 0},
        {Value(-3), true, -3, -3, -3},
        {Value(2.75), true, 2, 2, 2.75f},
        {Value(-0.0), false, 0, 0, 0},
        {Value(1e300), true, 2147483647, 9223372036854775807,
         std::numeric_limits<float>::infinity()},
        {Value(5000000000LL), true, 705032704, 5000000000, 5e9f},
        {Value("Yes"), true, 0, 0, 0},
        {Value("  yes"), true, 0, 0, 0},
        {Value("true"), true, 0, 0, 0},
        {Value("No"), false, 0, 0, 0},
        {Value("0"), false, 0, 0, 0},
        {Value("007"), false, 7, 7, 7},
        {Value("321\n"), true, 321, 321, 321},
        {Value("321\n400\n"), true, 321, 321, 321},
        {Value("  -42abc"), false, -42, -42, -42},
        {Value("+8"), false, 8, 8, 8},
        {Value("9.3.5"), true, 9, 9, 9.3f},
        {Value("18446744073709551316\n"), true, 2147483647, 9223372036854775807, 1.8446744e19f},
        {Value("-99999999999"), false, -2147483648, -99999999999, -1e11f},
        {Value("-9223372036854775809"), false, -2147483648,
         std::numeric_limits<std::int64_t>::min(), -9.223372e18f},
        {Value(""), false, 0, 0, 0},
        {Value("abc"), false, 0, 0, 0},
        {Value(foundation::Array{Value(1)}), false, 0, 0, 0},
        {Value(foundation::Date{5}), false, 0, 0, 0},
    };
    for (const ConversionCase& c : cases) {
        // Names the failing row by its text; rows that hold no text share one label.
        SCOPED_TRACE(c.value.textOr("(not a text)"));
        EXPECT_EQ(c.value.boolValue(), c.boolValue);
        EXPECT_EQ(c.value.intValue(), c.intValue);
        EXPECT_EQ(c.value.integerValue(), c.integerValue);
        // Compares within a few units in the last place, since a text or a large integer may not
        // have an exact float. Infinity still has to match infinity.
        EXPECT_FLOAT_EQ(c.value.floatValue(), c.floatValue);
    }
}

TEST(Conversions, BoxedValuesAnswerMessages) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    objc::Id number = foundation::box(Value(7));
    EXPECT_EQ(objc::msgSend<int>(number, "intValue"), 7);
    // The number is kept as a text in the dictionary, so the entry fetched by key is a string, and
    // it is the string that answers floatValue.
    objc::Id dictionary =
        foundation::box(Value(foundation::Dictionary{{"brightness", Value("0.5")}}));
    objc::Id entry =
        objc::msgSend<objc::Id>(dictionary, "objectForKey:", foundation::CFSTR("brightness"));
    EXPECT_FLOAT_EQ(objc::msgSend<float>(entry, "floatValue"), 0.5f);
    // A key that is not there answers no object, rather than an empty one.
    EXPECT_FALSE(objc::msgSend<objc::Id>(dictionary, "objectForKey:", foundation::CFSTR("other")));
    // Length counts UTF-16 units: these three characters are three units, though six bytes in
    // UTF-8.
    EXPECT_EQ(objc::msgSend<unsigned long>(foundation::CFSTR("≅ °"), "length"), 3u);
}

// A C string becomes an NSString of its text, however it is spelled; no text makes none rather
// than a string of whatever the null pointer reads as.
TEST(Conversions, CStringsBecomeStrings) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    EXPECT_EQ(foundation::unbox(CFSTR("≅ °")), Value("≅ °"));
    EXPECT_EQ(foundation::unbox(foundation::CFSTR("orlet")), Value("orlet"));
    EXPECT_EQ(foundation::unbox(
                  CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8)),
              Value(""));
    // A null pointer gives a null string, which callers can tell from a string without characters.
    EXPECT_FALSE(CFStringCreateWithCString(kCFAllocatorDefault, nullptr, kCFStringEncodingUTF8));
}

// A range counts UTF-16 units, whatever the bytes of the text before it.
TEST(Conversions, RangeOfStringCountsUTF16Units) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    struct Case {
        const char* text;
        const char* needle;
        NSRange found;
    };
    // The rows with a degree sign or an emoji tell units from bytes. In the second, "C" follows
    // eleven units but twelve bytes. In the third, the emoji takes two units and the blank one, so
    // "full" starts at 3, where a byte count would say 5. The search minds case, and an empty
    // needle is not found; both give NSNotFound with length 0.
    for (const Case& c : std::vector<Case>{{"Cycles: 321", "Cycles:", {0, 7}},
                                           {"Temp: 29.5\u00B0C", "C", {11, 1}},
                                           {"\U0001F50B full: 1", "full", {3, 4}},
                                           {"cycles: 3", "Cycles:", {NSNotFound, 0}},
                                           {"Cycles: 3", "", {NSNotFound, 0}},
                                           {"", "Cycles:", {NSNotFound, 0}}}) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.needle);
        const NSRange found = objc::msgSend<NSRange>(foundation::CFSTR(c.text),
                                                     "rangeOfString:", foundation::CFSTR(c.needle));
        EXPECT_EQ(found.location, c.found.location);
        EXPECT_EQ(found.length, c.found.length);
    }
}

// An array holds objects only: a none among those it is made with (what a message to an absent
// class answers) is left out, and the others keep their order.
TEST(Conversions, AnArrayHoldsObjectsOnly) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    objc::Id one = foundation::CFSTR("one"), two = foundation::CFSTR("two");
    // Nones stand both first and between the objects, so a list that stopped at the first none
    // would come out empty and fail.
    objc::Id array = foundation::arrayOfObjects({objc::Id(), one, objc::Id(), two});
    // Stops the test on a null result, because the next line reads through the pointer.
    ASSERT_NE(foundation::objectsOf(array), nullptr);
    EXPECT_EQ(*foundation::objectsOf(array), (std::vector<objc::Id>{one, two}));
    EXPECT_EQ(objc::msgSend<unsigned long>(array, "count"), 2u);
    EXPECT_EQ(objc::msgSend<unsigned long>(foundation::arrayOfObjects({objc::Id()}), "count"), 0u);
}

// An array literal is one message: it holds its objects in order, and a none among them raises
// rather than being left out, as on the phone.
TEST(Conversions, AnArrayLiteralHoldsItsObjectsAndNoNone) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    objc::Id one = foundation::CFSTR("one"), two = foundation::CFSTR("two");
    objc::NSArray both = objc::NSArray::arrayWithObjects({one, two});
    // Stops the test unless there are two objects, so that the indexes below are in range.
    ASSERT_EQ(both.count(), 2u);
    EXPECT_EQ(both.objectAtIndex(0), one);
    EXPECT_EQ(both.objectAtIndex(1), two);
    EXPECT_EQ(objc::NSArray::arrayWithObjects({}).count(), 0u);
    // The same kind of none that arrayOfObjects leaves out is an error here, so the two ways of
    // making an array cannot stand in for each other.
    EXPECT_THROW(objc::NSArray::arrayWithObjects({one, objc::Id()}), objc::NSException);
}

// A string made from run-time text is an NSString of that text, in the two encodings offered; text
// the encoding cannot hold, another encoding or no text at all make none, as CF answers NULL.
TEST(Conversions, CFStringsAreMadeFromCStrings) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    struct Case {
        const char* text;
        CFStringEncoding encoding;
        // No value here means that no string must be made.
        std::optional<std::string> made;
    };
    // The degree sign is outside ASCII, so that row makes a string in UTF-8 only. Plain letters
    // fail as well when the encoding is one that is not offered.
    const Case cases[] = {
        {"com.brennix.OrletPrefs.PSM", kCFStringEncodingUTF8, "com.brennix.OrletPrefs.PSM"},
        {"\u2245 \u00B0", kCFStringEncodingUTF8, "\u2245 \u00B0"},
        {"", kCFStringEncodingUTF8, ""},
        {"plain", kCFStringEncodingASCII, "plain"},
        {"\u00B0C", kCFStringEncodingASCII, std::nullopt},
        {"plain", 0x0500, std::nullopt}, // Windows Latin 1, not offered
        {nullptr, kCFStringEncodingUTF8, std::nullopt},
    };
    for (const Case& c : cases) {
        // The null text needs a label of its own, since a null pointer cannot be printed as a C
        // string.
        SCOPED_TRACE(c.text ? c.text : "no text");
        CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, c.text, c.encoding);
        if (c.made) {
            ASSERT_TRUE(string);
            EXPECT_EQ(objc::msgSend<objc::Class>(string, "class"), objc::objc_getClass("NSString"));
            EXPECT_EQ(foundation::unbox(string), Value(*c.made));
        } else {
            EXPECT_FALSE(string);
        }
        // Runs for the rows that made no string too, so CFRelease has to accept a null reference
        // here.
        CFRelease(string);
    }
}

TEST(Format, MatchesTheCLibraryAndInsertsTexts) {
    using foundation::stringWithFormat;
    // An exact half goes to the even digit, so 0.5 gives 0 while 1.5 and 2.5 both give 2.
    EXPECT_EQ(stringWithFormat("%.0f", 0.5), "0");
    EXPECT_EQ(stringWithFormat("%.0f", 1.5), "2");
    EXPECT_EQ(stringWithFormat("%.0f", 2.5), "2");
    // Not a tie: the double nearest to 9.45 lies slightly below it, so it rounds down.
    EXPECT_EQ(stringWithFormat("%.1f", 9.45), "9.4");
    // Volatile makes the division happen at run time instead of being folded by the compiler. Both
    // signs of the result are tried because a C library may print one of them as "-nan", and the
    // text must read "nan" for either.
    volatile double zero = 0.0;
    for (double nan : {zero / zero, -(zero / zero)})
        EXPECT_EQ(stringWithFormat("Wear Level: %.0f%%", nan), "Wear Level: nan%");
    EXPECT_EQ(stringWithFormat("%@ %ld%%", std::string("Low Battery"), 15L), "Low Battery 15%");
    EXPECT_EQ(stringWithFormat("%ldh %02ldmin", 2L, 1L), "2h 01min");
    // The width counts the sign, so "-5" already fills two places and gets no zero.
    EXPECT_EQ(stringWithFormat("%02ld", -5L), "-5");
    // An argument wider than the conversion is cut to its low 32 bits, as in the integer row of
    // the conversions above.
    EXPECT_EQ(stringWithFormat("%d", 5000000000LL), "705032704");
    EXPECT_EQ(stringWithFormat("%@", Value()), "(null)");
    // An argument that is missing adds nothing, unlike one that is given but holds none, which
    // prints "(null)".
    EXPECT_EQ(stringWithFormat("%@|%@", Value("a")), "a|");
    EXPECT_EQ(stringWithFormat("%f", 0.5f), "0.500000");
    EXPECT_EQ(stringWithFormat("Temperature: %.1f°C", 945 / 100.0), "Temperature: 9.4°C");
}

// Fixture for tests that use files on the device. GoogleTest builds it anew for each test, so each
// has its own root folder.
class DeviceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The home folder is made under the root before setUp is given that root.
        std::filesystem::create_directories(root / "var/mobile");
        platform::setUp(platform::Profile{}, root.string(), "com.apple.springboard");
    }

    // Puts bytes at a path on the device: the path is mapped to the host first, and missing parent
    // folders are made, so a test can name a file anywhere. Writing to the same path again
    // replaces what was there.
    void write(const std::string& devicePath, const std::vector<std::uint8_t>& bytes) {
        std::filesystem::path host = platform::Environment::current().hostPath(devicePath);
        std::filesystem::create_directories(host.parent_path());
        writeBytes(host, bytes);
    }

    ScratchFolder root{"foundation"};
};

TEST_F(DeviceFiles, PathsResolveInsideTheDevice) {
    // The home folder is given as the device sees it, without the host's root in front.
    EXPECT_EQ(platform::NSHomeDirectory(), "/var/mobile");
    // Joining leaves a single slash between the parts, whether the first ends with one or the
    // second begins with one.
    EXPECT_EQ(platform::stringByAppendingPathComponent("/var/mobile", "/Library/x.plist"),
              "/var/mobile/Library/x.plist");
    EXPECT_EQ(platform::stringByAppendingPathComponent("/var/mobile/", "Library"),
              "/var/mobile/Library");
    const auto& environment = platform::Environment::current();
    EXPECT_EQ(environment.hostPath("/Library/Application Support/Orlet"),
              root.string() + "/Library/Application Support/Orlet");
    // Going up stops at the device's root. The first two ".." undo usr and sbin, the third has
    // nowhere to go, and the path ends below the scratch folder instead of at the host's own file.
    EXPECT_EQ(environment.hostPath("/usr/sbin/../../../etc/passwd"), root.string() + "/etc/passwd");
    EXPECT_EQ(environment.hostPath("/..//./bin/grep"), root.string() + "/bin/grep");
    EXPECT_EQ(environment.hostPath("/.."), root.string() + "/");
}

TEST_F(DeviceFiles, PropertyListsInBothFormatsKeepEveryKind) {
    // One entry for each kind of value, with a negative number and a name outside ASCII among
    // them. The date is a whole second, so that it survives both formats.
    Value original(foundation::Dictionary{
        {"enabled", Value(true)},
        {"bannerMode", Value(-2)},
        {"ratio", Value(0.25)},
        {"name", Value("Orlet ≅")},
        {"fromDate", Value(foundation::Date{505000800})},
        {"ids", Value(foundation::Array{Value("a"), Value("b")})},
        {"blob", Value(foundation::Data{{1, 2, 3}})},
    });
    // The two formats go through the same file in turn, and the reader is not told which one it
    // gets.
    for (auto format : {foundation::PlistFormat::Xml, foundation::PlistFormat::Binary}) {
        write("/var/mobile/p.plist", foundation::serializePropertyList(original, format));
        EXPECT_EQ(foundation::dictionaryWithContentsOfFile("/var/mobile/p.plist"), original);
    }
    // The binary form keeps a moment to the fraction of a second; XML keeps whole seconds.
    Value precise(foundation::Dictionary{{"fromDate", Value(foundation::Date{505000800.25})}});
    write("/var/mobile/p.plist",
          foundation::serializePropertyList(precise, foundation::PlistFormat::Binary));
    EXPECT_EQ(foundation::dictionaryWithContentsOfFile("/var/mobile/p.plist"), precise);
}

TEST_F(DeviceFiles, DatesAreReadExactlyWhateverTheirDistance) {
    // 2000-12-31 21:59:59.5 UTC, 2^31 + 1 seconds after 2001, and far either side.
    for (double moment : {-7200.5, -0.25, 2147483649.0, 4e9 + 0.5, -5e9, 1e12}) {
        // These moments are exact as doubles, so the comparison can ask for equality. Some are
        // negative, before 2001, and 2147483649 is too large for a signed 32-bit count of seconds.
        Value dated(foundation::Dictionary{{"fromDate", Value(foundation::Date{moment})}});
        write("/var/mobile/p.plist",
              foundation::serializePropertyList(dated, foundation::PlistFormat::Binary));
        EXPECT_EQ(foundation::dictionaryWithContentsOfFile("/var/mobile/p.plist"), dated)
            << std::fixed << moment;
    }
    // The same moment as 2147483649 above, this time spelled as a date in XML, so the reader has
    // to count its way there from the calendar.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                      "<key>tillDate</key><date>2069-01-19T03:14:09Z</date></dict></plist>";
    write("/var/mobile/p.plist", std::vector<std::uint8_t>(xml.begin(), xml.end()));
    Value read = foundation::dictionaryWithContentsOfFile("/var/mobile/p.plist");
    EXPECT_EQ(read,
              Value(foundation::Dictionary{{"tillDate", Value(foundation::Date{2147483649.0})}}));
}

TEST(Conversions, NotANumberReadsAsZeroIntegers) {
    Value nan(std::numeric_limits<double>::quiet_NaN());
    // Not a number is not equal to zero, so it counts as true although both integer readings are
    // 0.
    EXPECT_TRUE(nan.boolValue());
    EXPECT_EQ(nan.intValue(), 0);
    EXPECT_EQ(nan.integerValue(), 0);
    // Asked with isnan because such a value is not equal even to itself.
    EXPECT_TRUE(std::isnan(nan.floatValue()));
}

TEST_F(DeviceFiles, UnusableFilesReadAsNone) {
    // A file that is missing, is no list, is empty or is really a folder gives none rather than an
    // exception, so callers have one case to handle.
    EXPECT_TRUE(foundation::dictionaryWithContentsOfFile("/var/mobile/missing.plist").isNone());
    write("/var/mobile/garbage.plist", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'l', 'i', 's', 't'});
    EXPECT_TRUE(foundation::dictionaryWithContentsOfFile("/var/mobile/garbage.plist").isNone());
    write("/var/mobile/empty.plist", {});
    EXPECT_TRUE(foundation::dictionaryWithContentsOfFile("/var/mobile/empty.plist").isNone());
    // A well-formed list, refused only because its root is an array where a dictionary is asked
    // for.
    write("/var/mobile/array.plist",
          foundation::serializePropertyList(Value(foundation::Array{Value(1)}),
                                            foundation::PlistFormat::Xml));
    EXPECT_TRUE(foundation::dictionaryWithContentsOfFile("/var/mobile/array.plist").isNone());
    std::filesystem::create_directories(root / "var/mobile/folder.plist");
    EXPECT_TRUE(foundation::dictionaryWithContentsOfFile("/var/mobile/folder.plist").isNone());
    // The old text form is read too, and a root of another kind is none there as well.
    write("/var/mobile/text.plist", {'{', 'a', '=', 'b', ';', '}'});
    EXPECT_EQ(foundation::dictionaryWithContentsOfFile("/var/mobile/text.plist"),
              Value(foundation::Dictionary{{"a", Value("b")}}));
    write("/var/mobile/text-array.plist", {'(', 'a', ')'});
    EXPECT_TRUE(foundation::dictionaryWithContentsOfFile("/var/mobile/text-array.plist").isNone());
}

// A reader recurses once a level somewhere (libplist's binary reader, its freeing, our values),
// so absurd nesting is refused in both formats, as are lists that expand to billions of nodes or
// that hold themselves; a list exactly at the limit still reads.
TEST(PropertyLists, RefuseAbsurdShapes) {
    using namespace plist_shapes;
    // Taken from the parser's own constant, so the rows at the limit and one level past it move
    // along when it changes.
    const std::size_t limit = foundation::plistNestingLimit;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // Says only whether the list is read; what it holds is not compared.
        bool readable;
    } cases[] = {
        {"binary at the limit", nestedBinary(limit), true},
        {"binary a level deeper", nestedBinary(limit + 1), false},
        {"binary 100,000 deep", nestedBinary(100000), false},
        {"XML at the limit", nestedXml(limit), true},
        {"XML a level deeper", nestedXml(limit + 1), false},
        {"XML 300,000 deep", nestedXml(300000), false},
        {"binary sharing 2^12 nodes", sharedBinary(12), true},
        {"binary sharing 2^40 nodes", sharedBinary(40), false},
        {"binary holding itself", cyclicBinary(), false},
    };
    // The two sharing rows show that the size after expansion is what counts: 2^12 is 4096 nodes
    // and reads, while 2^40 is over a million million and is refused, though sharing keeps the
    // file itself small.
    for (const Case& row : cases)
        EXPECT_EQ(foundation::parsePropertyList(row.bytes).has_value(), row.readable) << row.name;
}

// {KEY: 1} as a binary list, KEY in UTF-16. libplist aborts on an assertion when it hands out a
// key holding U+0000, so such a list is refused before it is read.
std::vector<std::uint8_t> binaryWithUtf16Key(const std::u16string& key) {
    std::vector<std::uint8_t> bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xD1, 1, 2};
    // The key's length goes into the low four bits, so this builder serves only for keys shorter
    // than 15 units; the format uses 15 to announce a length that follows.
    bytes.push_back(static_cast<std::uint8_t>(0x60 | key.size()));
    // Each unit is written with its high byte first, as binary lists keep their numbers.
    for (char16_t unit : key)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(unit >> 8),
                                   static_cast<std::uint8_t>(unit & 0xFF)});
    // Where the number's object will start, noted before it is written. For a key of three units
    // that is 8 + 3 + 1 + 6 = 18, and the table of offsets then starts at 20.
    auto number = static_cast<std::uint8_t>(bytes.size());
    bytes.insert(bytes.end(), {0x10, 1});
    auto table = static_cast<std::uint8_t>(bytes.size());
    // The offsets of the dictionary, the key and the number. The dictionary follows the 8 bytes of
    // the header and takes 3, which puts the key at 11.
    bytes.insert(bytes.end(), {8, 11, number});
    // What is left at zero counts too: it makes object 0, the dictionary, the root of the list.
    std::vector<std::uint8_t> trailer(32, 0);
    trailer[6] = trailer[7] = 1; // offset and reference widths
    trailer[15] = 3;             // objects
    trailer[31] = table;         // where the offsets start
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

TEST(PropertyLists, RefuseABinaryKeyHoldingNul) {
    // A key that differs only in having no zero unit must read, which shows that the refusal below
    // is due to the zero and not to a badly built list.
    std::optional<Value> plain = foundation::parsePropertyList(binaryWithUtf16Key(u"a\u00E9b"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->objectForKey("a\u00E9b").integerValue(), 1);
    // The length is given because a string made from the literal alone would end at the zero and
    // lose it.
    EXPECT_FALSE(foundation::parsePropertyList(binaryWithUtf16Key(std::u16string(u"a\0b", 3))));
}

TEST(MainQueue, RunsClosuresLaterAndInOrder) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    // The deadlines checked below are counted from zero, so the queue's clock has to stand at 0
    // after setUp.
    auto& queue = platform::MainQueue::shared();
    std::vector<std::string> ran;
    // The inner closure is queued while the first one runs, behind "second", which is waiting by
    // then. It still runs in the same runDue, because it is due at once.
    dispatch_async(dispatch_get_main_queue(), [&] {
        ran.push_back("first");
        dispatch_async(dispatch_get_main_queue(), [&] { ran.push_back("queued while running"); });
    });
    // Queued before "second" but due later, so the deadline decides and not the place in the
    // queue.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_SEC * 3 / 10),
                   dispatch_get_main_queue(), [&] { ran.push_back("after 0.3 s"); });
    dispatch_async(dispatch_get_main_queue(), [&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    queue.runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued while running"}));
    EXPECT_EQ(queue.nextDue(), NSEC_PER_SEC * 3 / 10);
    // One nanosecond short of the deadline nothing more may run; the next step moves the clock
    // onto it, and the closure runs.
    queue.setNow(NSEC_PER_SEC * 3 / 10 - 1);
    queue.runDue();
    EXPECT_EQ(ran.size(), 3u);
    queue.setNow(NSEC_PER_SEC * 3 / 10);
    queue.runDue();
    EXPECT_EQ(ran.back(), "after 0.3 s");
    EXPECT_TRUE(queue.idle());

    // Advancing stops at each deadline on the way, so a closure queued by one that falls due runs
    // at its own time, not at the end.
    std::vector<std::int64_t> times;
    // The second delay is counted from the time at which the first closure runs. With the clock
    // stopping at each deadline, that gives start + 100 and start + 200, both within the 250
    // advanced; a clock that jumped straight to the end would record 250 for the first.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100), dispatch_get_main_queue(), [&] {
        times.push_back(queue.now());
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100), dispatch_get_main_queue(),
                       [&] { times.push_back(queue.now()); });
    });
    std::int64_t start = queue.now();
    queue.advance(250);
    EXPECT_EQ(times, (std::vector<std::int64_t>{start + 100, start + 200}));
    // After the last closure the clock goes on to the end of the span asked for.
    EXPECT_EQ(queue.now(), start + 250);

    // The guard has to start at zero and outlive the calls, since it is what remembers that the
    // closure ran.
    dispatch_once_t guard = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        dispatch_once(&guard, [&] { ++count; });
    EXPECT_EQ(count, 1);
}

// Closures queued out of deadline order, many at each deadline: they run by deadline, and in
// queueing order among equal deadlines, however the queue keeps them.
TEST(MainQueue, KeepsQueueingOrderAmongEqualDeadlines) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    auto& queue = platform::MainQueue::shared();
    std::int64_t start = queue.now();
    std::vector<std::pair<std::int64_t, int>> expected, ran;
    for (int i = 0; i < 2000; ++i) {
        // Since 7919 leaves 4 when divided by 5, the delays go round 0, 40, 30, 20, 10, which puts
        // 400 closures at each of five deadlines and rarely in rising order.
        std::int64_t delay = (i * 7919) % 5 * 10;
        expected.emplace_back(start + delay, i);
        // The number is captured by value, as the loop has moved on by the time the closure runs.
        queue.enqueue(start + delay, [&ran, &queue, i] { ran.emplace_back(queue.now(), i); });
    }
    // A stable sort by deadline alone keeps equal ones in queueing order, which is the order the
    // queue must show.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    queue.advance(100);
    // Each entry also holds the clock's time when its closure ran, so this checks that it ran at
    // its deadline as well as in its turn.
    EXPECT_EQ(ran, expected);
    EXPECT_TRUE(queue.idle());
}

// Kept outside the tests because the observer is a plain function, which can capture nothing.
std::vector<std::string> heard;
void hear(CFNotificationCenterRef, void*, CFStringRef name, const void*, CFDictionaryRef info) {
    // Writes the name and the text under "k", or "-" when there is none: a post without
    // information gives "a=-".
    heard.push_back(foundation::unbox(name).textOr("") + "=" +
                    foundation::unbox(info).objectForKey("k").textOr("-"));
}

TEST(Notifications, PostingReachesOwnObserversOnTheMainQueue) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    // The list outlives a test, so what an earlier run left is dropped first.
    heard.clear();
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr, &hear,
                                    foundation::CFSTR("a"), nullptr, 2);
    CFNotificationCenterAddObserver(CFNotificationCenterGetDistributedCenter(), nullptr, &hear,
                                    foundation::CFSTR("b"), nullptr, 4);
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(),
                                         foundation::CFSTR("a"), nullptr, nullptr, true);
    CFNotificationCenterPostNotification(
        CFNotificationCenterGetDistributedCenter(), foundation::CFSTR("b"), nullptr,
        foundation::box(Value(foundation::Dictionary{{"k", Value("v")}})), true);
    // "b" is observed at the distributed center only. Posted to the Darwin one it must reach
    // nobody, so it is missing from the list below.
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(),
                                         foundation::CFSTR("b"), nullptr, nullptr, true);
    // Posting only queues the calls, even though delivery at once is asked for; they are made when
    // the queue runs.
    EXPECT_TRUE(heard.empty());
    platform::MainQueue::shared().runDue();
    EXPECT_EQ(heard, (std::vector<std::string>{"a=-", "b=v"}));
    // Stops the test before the index below could go out of range. Observers are listed in the
    // order they were added, so the second is the one for "b".
    ASSERT_EQ(platform::NotificationHub::shared().observers().size(), 2u);
    EXPECT_EQ(platform::NotificationHub::shared().observers()[1].behavior, 4);
}

TEST(Log, KeepsEscapesAndStripsThemForReading) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    // C strings and object texts can be mixed in one format, and the color escapes pass through
    // untouched.
    CFLog(5, "\x1b[1;36m[%s] \x1b[m%@", "Orlet", std::string("hello"));
    // Taking the lines also empties the log, which is why the second take at the end finds
    // nothing.
    auto lines = platform::Log::shared().take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "\x1b[1;36m[Orlet] \x1b[mhello");
    EXPECT_EQ(platform::withoutEscapes(lines[0].text), "[Orlet] hello");
    EXPECT_TRUE(platform::Log::shared().take().empty());
}

// The format may be a CFString, as the phone's CFLog takes it, and reads the same as its text.
TEST(Log, TakesACFStringFormat) {
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    CFLog(5, CFSTR("%s: %d"), "Orlet", 3);
    CFLog(5, CFSTR("no arguments"));
    auto lines = platform::Log::shared().take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Orlet: 3");
    EXPECT_EQ(lines[1].text, "no arguments");
}

// The names directly in a folder, without going into its subfolders. A set, because a folder is
// listed in no fixed order, and a link counts under its own name.
std::set<std::string> names(const std::filesystem::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        found.insert(entry.path().filename().string());
    return found;
}

// A link at the file's name, or at any name a writer could be guessed to use beside it, is never
// written through: the new file takes the name's place, and what the links lead to stays.
TEST(ReplacedFiles, AreNeverWrittenThroughALink) {
    namespace fs = std::filesystem;
    ScratchFolder folder("replace");
    fs::create_directory(folder / "state");
    std::ofstream(folder / "decoy") << "the decoy";
    fs::path file = folder / "state/clock.json";
    // The target is relative to the folder that holds the link, so from inside "state" it leads to
    // the decoy beside that folder.
    fs::create_symlink("../decoy", file);
    // Starts with the file itself, since the new file must end up under that name; plant() adds
    // each further link to the list.
    std::set<std::string> planted{"clock.json"};
    auto plant = [&](const std::string& name) {
        fs::create_symlink("../decoy", folder / "state" / name);
        planted.insert(name);
    };
    plant("clock.json.partial");
    // Covers sixteen process numbers around this one, each with a name of its own and eight
    // counted ones, which makes 144 links. The range includes this process, whose number a writer
    // might put into its temporary file's name.
    for (int pid = getpid() - 8; pid < getpid() + 8; ++pid) {
        plant("clock.json.partial-" + std::to_string(pid));
        for (int count = 0; count < 8; ++count)
            plant(".orlet-" + std::to_string(pid) + "-" + std::to_string(count) + ".partial");
    }
    plant(".orlet-0000000000000000.partial");

    platform::replaceFile(file, "new");
    // Asks about the name itself without following it, so a link to a regular file would not pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(fileText(file), "new");
    EXPECT_EQ(fileText(folder / "decoy"), "the decoy");
    // Equal sets mean two things: no planted link was used up or removed, and no temporary file is
    // left among them.
    EXPECT_EQ(names(folder / "state"), planted) << "the links but the one at the name are left";
    EXPECT_EQ(names(folder.path()), (std::set<std::string>{"decoy", "state"}));
}

// A write that fails leaves the old file whole and no temporary file beside it.
TEST(ReplacedFiles, AFailedWriteLeavesTheOldFile) {
    namespace fs = std::filesystem;
    ScratchFolder folder("replace");
    fs::path file = folder / "battery.json";
    std::ofstream(file) << "old";
    // The callback writes part of the text and then reports a problem. The problem comes back as
    // the result, and the partial text must not take the file's place.
    std::optional<std::string> problem = platform::replaceFileWith(file, [](std::FILE* out) {
        std::fputs("half of the n", out);
        return std::string("the disk is full");
    });
    EXPECT_EQ(problem, "the disk is full");
    EXPECT_EQ(fileText(file), "old");
    EXPECT_EQ(names(folder.path()), std::set<std::string>{"battery.json"});

    // The folder is given contents, so the check after the refusal can tell that nothing inside it
    // was lost.
    fs::create_directories(folder / "taken/inside");
    EXPECT_THROW(platform::replaceFile(folder / "taken", "x"), std::runtime_error)
        << "a folder is not replaced";
    EXPECT_TRUE(fs::is_directory(folder / "taken/inside"));
    try {
        platform::replaceFile(folder / "no folder/file", "x");
        ADD_FAILURE() << "written into a folder that is not there";
    } catch (const std::runtime_error& error) {
        // The message names the file that was asked for, not a temporary one, and ends with the
        // system's own reason.
        EXPECT_EQ(std::string(error.what()), "cannot write " +
                                                 (folder / "no folder/file").string() +
                                                 ": No such file or directory");
    }
    // Looked at after the three failed writes: neither a temporary file nor the missing folder was
    // made along the way.
    EXPECT_EQ(names(folder.path()), (std::set<std::string>{"battery.json", "taken"}));
}

// The device's state is read from the file at its name, never through a link or from a FIFO.
TEST(ReplacedFiles, AreReadOnlyAtTheirName) {
    namespace fs = std::filesystem;
    ScratchFolder folder("replace");
    std::ofstream(folder / "decoy") << "the decoy";
    fs::create_symlink("decoy", folder / "link");
    // Opening a FIFO to read normally waits for a writer, and there is none here, so a reader that
    // did not guard against it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    // The text is exactly 9 bytes long, so the limit is inclusive; the same file with a limit of 8
    // is too large further down.
    EXPECT_EQ(platform::readFileAtName(folder / "decoy", 9), "the decoy");
    // A missing file is not an error but an empty result, unlike the names below, which exist and
    // are refused by an exception.
    EXPECT_EQ(platform::readFileAtName(folder / "absent", 9), std::nullopt);
    // The last name is the scratch folder itself, refused with the same reason as the FIFO.
    for (const auto& [name, why] :
         {std::pair<std::string, std::string>{"link", "it is a link, which is not followed here"},
          {"fifo", "it is not a regular file"},
          {".", "it is not a regular file"}}) {
        try {
            platform::readFileAtName(folder / name, 9);
            ADD_FAILURE() << name << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "cannot read " + (folder / name).string() + ": " + why);
        }
    }
    // Its size is looked at before a byte is read: a file of 8 GiB is refused at once.
    std::ofstream(folder / "large") << "";
    // Setting the size writes no data, so on file systems with sparse files the 8 GiB take up next
    // to no space.
    fs::resize_file(folder / "large", std::uintmax_t{8} << 30);
    EXPECT_THROW(platform::readFileAtName(folder / "decoy", 8), platform::FileTooLarge);
    EXPECT_THROW(platform::readFileAtName(folder / "large", 1 << 20), platform::FileTooLarge);
}

} // namespace
