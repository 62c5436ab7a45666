// Outside input that once crashed, hung or destroyed something, and input of the same kinds that
// was always handled well, each run through the orlet-sim command line in a folder of its own: the
// status and standard error it must end with, and what must hold of its files afterwards; in every
// row nothing outside the device changes (the build's files a device links to and a decoy beside
// the script, hashed before and after). Large inputs are made at test time.

#include "platform/foundation/plist.h"
#include "testing/device_folder.h"
#include "testing/files.h"
#include "testing/outside_files.h"
#include "testing/plist_shapes.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using Bytes = std::vector<std::uint8_t>;
using FolderStep = std::function<void(const fs::path& folder)>;

// Each Row is one complete run of orlet-sim, and EndsAsStated is the single test body that plays
// them all. The four row functions build the table, `allRows` joins it, and the FolderStep helpers
// below describe files to make or check without touching the disk yet. For a row the test writes
// the script, runs `setUp`, records the outside files, runs the command, compares status and
// standard error, and runs `check` last. A new case therefore usually needs only a new row. The
// steps outlive the functions that make them, so they hold their data by copy.
struct Row {
    std::string name;
    std::string script;
    int status;
    std::string err; // exactly; {dir} stands for the row's folder
    // Runs when script.sim is already written and before the outside files are recorded. Null
    // means the row needs no other files.
    FolderStep setUp = nullptr;
    FolderStep check = nullptr; // what must hold of the folder afterwards
    // Goes into the shell line unquoted, so it can hold several words; relative names resolve in
    // the row's folder.
    std::string arguments = "run script.sim";
};

// Copies by length, not up to a NUL, so the rows that put a NUL byte in a script or property list
// really get it onto the disk.
Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// `make` is called only when the row runs. Rows are all built while the tests are being
// registered, and the big property lists should not all sit in memory at that point.
FolderStep file(const std::string& name, std::function<Bytes()> make) {
    return [name, make](const fs::path& folder) { writeBytes(folder / name, make()); };
}

FolderStep fifo(const std::string& name) {
    // A failed ASSERT returns from this lambda only, not from the test; the lambda has to return
    // void for it to compile.
    return [name](const fs::path& folder) { ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0); };
}

// The order matters to callers: a battery folder has to exist before one of its files can be
// replaced.
FolderStep both(FolderStep first, FolderStep second) {
    return [first, second](const fs::path& folder) {
        first(folder);
        second(folder);
    };
}

FolderStep makeFolder(const std::string& name) {
    return [name](const fs::path& folder) { fs::create_directories(folder / name); };
}

FolderStep replacedByFifo(const std::string& name) {
    return [name](const fs::path& folder) {
        // mkfifo refuses a name that is already taken, so the regular file goes first.
        fs::remove(folder / name);
        ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0);
    };
}

FolderStep stillFifo(const std::string& name) {
    return [name](const fs::path& folder) {
        // symlink_status does not follow links, so a link that leads to a FIFO does not pass for
        // the FIFO itself.
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder / name))) << name << " was replaced";
    };
}

bool isPng(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The zeros make a missing or shorter file compare unequal, so the answer is simply false; no
    // separate check of the stream is needed.
    char magic[4] = {};
    in.read(magic, 4);
    return std::string(magic, 4) == "\x89PNG";
}

// `entries` is inserted as it stands, without escaping, which lets rows pass entity references and
// raw bytes. `lineEnd` reaches only the frame; line ends inside `entries` are the caller's.
std::string xmlDictionary(const std::string& entries, const std::string& lineEnd = "\n") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + lineEnd + "<plist version=\"1.0\">" +
           lineEnd + "<dict>" + lineEnd + entries + lineEnd + "</dict>" + lineEnd + "</plist>" +
           lineEnd;
}

// Every key either library reads, each holding `value`.
Bytes everyKeyHolding(const Value& value) {
    // The same value goes under every key, so whatever type a reader expects, most rows hand it
    // another one.
    foundation::Dictionary entries;
    for (const char* key :
         {"enabled", "pullDown", "notifyWhenFull", "darkMode", "bannerMode", "switchesPerPage",
          "switchesPerPageNC", "EnabledIdentifiers", "fromDate", "tillDate", "customTMB",
          "estimateTimeLeft", "calculatedBattery"})
        entries.emplace(key, value);
    return foundation::serializePropertyList(Value(entries), foundation::PlistFormat::Binary);
}

Bytes bannerModeOne(foundation::PlistFormat format) {
    return foundation::serializePropertyList(
        Value(foundation::Dictionary{{"bannerMode", Value(1)}}), format);
}

// The first 300 bytes and the last 100 of a long bad line's message, as the runner cuts it.
std::string cut(const std::string& message) {
    // The message must be longer than 400 bytes, or this unsigned subtraction wraps around. For
    // the screen of 400 digits the message is 58 + 400 + 4 = 462 bytes, so the text says 62 bytes
    // were cut.
    std::size_t dropped = message.size() - 400;
    return message.substr(0, 300) + " … (" + std::to_string(dropped) + " bytes cut) … " +
           message.substr(message.size() - 100);
}

// After boot, with the preferences unusable: Orlet is enabled and shows its alert as a window.
const std::string defaultsApply = "boot\n"
                                  "expect hooks hooks.length > 0\n"
                                  "battery level=20\n"
                                  "wait 1\n"
                                  "expect windows windows.length == 1\n";
// With bannerMode=1 read: the alert comes as a banner, no window.
const std::string bannerChosen = "boot\n"
                                 "battery level=20\n"
                                 "wait 1\n"
                                 "expect windows windows.length == 0\n";

// Damaged preferences are not an error of the script: most rows expect status 0 and an empty
// standard error. Whether the file was used is shown inside the device instead, by the script's
// own `expect` lines: a window means the defaults applied, no window means bannerMode=1 was read.
std::vector<Row> preferenceRows() {
    using namespace plist_shapes;
    auto raw = [](const std::string& then) { return "prefs-raw raw.plist\n" + then; };
    std::vector<Row> rows = {
        {"XmlNestedDeep", raw(defaultsApply), 0, "",
         file("raw.plist", [] { return nestedXml(100000); })},
        {"BinaryNestedDeep", raw(defaultsApply), 0, "",
         file("raw.plist", [] { return nestedBinary(100000); })},
        // A script line never silently replaces a file it cannot read.
        {"DeepFileThenPrefs", raw("prefs bannerMode=1\n" + bannerChosen), 2,
         "script.sim:2: /var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist holds no "
         "dictionary of preferences that can be read (damaged, or nested too deep): left as it "
         "is; prefs-raw or the Settings app can replace it\n",
         file("raw.plist", [] { return nestedBinary(100000); })},
        {"BinarySharingBillionsOfNodes", raw(defaultsApply), 0, "",
         file("raw.plist", [] { return sharedBinary(40); })},
        {"BinaryHoldingItself", raw(defaultsApply), 0, "", file("raw.plist", cyclicBinary)},
        {"Garbage", raw(defaultsApply), 0, "",
         file("raw.plist", [] { return bytesOf("no property list \x01\x02\xff"); })},
        {"TruncatedBinary", raw(defaultsApply), 0, "",
         file("raw.plist",
              [] {
                  Bytes whole = bannerModeOne(foundation::PlistFormat::Binary);
                  // A binary property list ends in a trailer that says where its objects are. The
                  // first half alone keeps the leading signature but loses that trailer.
                  return Bytes(whole.begin(), whole.begin() + whole.size() / 2);
              })},
        {"EntityBomb", raw(defaultsApply), 0, "",
         file("raw.plist",
              [] {
                  // Each entity names the one before ten times: 10^10 bytes once expanded.
                  std::string doctype = "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">";
                  // Entity a is 10 bytes, b is ten times a and so 100, and each further letter
                  // multiplies by ten; j, nine steps after a, reaches 10^10. The file itself stays
                  // small.
                  for (char level = 'b'; level <= 'j'; ++level) {
                      std::string before = std::string("&") + static_cast<char>(level - 1) + ";";
                      doctype += std::string("<!ENTITY ") + level + " \"";
                      for (int i = 0; i < 10; ++i)
                          doctype += before;
                      doctype += "\">";
                  }
                  std::string text = xmlDictionary("<key>bannerMode</key><string>&j;</string>");
                  // A document type has to stand between the XML declaration and the root element,
                  // so it is inserted right before `<plist`. Its closing bracket is added here,
                  // after the last entity.
                  return bytesOf(text.insert(text.find("<plist"), doctype + "]>\n"));
              })},
        {"ArrayRoot", raw(defaultsApply), 0, "",
         file("raw.plist",
              [] {
                  // The file is well formed and can be parsed; only its root is of the wrong kind.
                  // This keeps the case apart from the damaged files above.
                  return foundation::serializePropertyList(Value(foundation::Array{Value(1)}),
                                                           foundation::PlistFormat::Xml);
              })},
        {"TextRoot", raw(defaultsApply), 0, "",
         file("raw.plist",
              [] {
                  return foundation::serializePropertyList(Value("bannerMode"),
                                                           foundation::PlistFormat::Binary);
              })},
        {"NulBytes", raw("boot\nexpect processes processes.length == 1\n"), 0, "",
         file("raw.plist",
              [] {
                  std::string entries = "<key>name</key><string>a";
                  // The NUL is appended as a character, since a string literal holding it would be
                  // cut there. The script asks only that the one process is still alive and leaves
                  // open whether bannerMode was read.
                  entries += '\0';
                  entries += "b</string><key>bannerMode</key><integer>1</integer>";
                  return bytesOf(xmlDictionary(entries));
              })},
        {"CrlfLineEnds", raw(bannerChosen), 0, "",
         file("raw.plist",
              [] {
                  // The carriage returns stand both in the frame and between key and value. Unlike
                  // most rows here this file is good, and the script checks that its setting took
                  // effect.
                  return bytesOf(
                      xmlDictionary("<key>bannerMode</key>\r\n<integer>1</integer>", "\r\n"));
              })},
        {"Oversized", "prefs-raw raw.plist\n", 2,
         "script.sim:1: cannot read {dir}/raw.plist: it is larger than 16 MiB\n",
         [](const fs::path& folder) {
             std::ofstream(folder / "raw.plist").close();
             // 17 MiB is 17825792 bytes, one MiB above the limit in the message. The file is
             // opened and closed first because resize_file needs an existing one.
             fs::resize_file(folder / "raw.plist", 17 << 20); // sparse: nothing is written
         }},
        {"Folder", "prefs-raw folder\n", 2,
         "script.sim:1: cannot read {dir}/folder: it is a folder\n",
         [](const fs::path& folder) { fs::create_directory(folder / "folder"); }},
        {"EmptyName", "prefs-raw ''\n", 2, "script.sim:1: prefs-raw takes the name of a file\n"},
        {"Missing", "prefs-raw missing.plist\n", 2,
         "script.sim:1: cannot read {dir}/missing.plist: No such file or directory\n"},
        {"FifoWithoutWriter", "prefs-raw fifo\n", 2,
         "script.sim:1: cannot read {dir}/fifo: it is not a regular file\n", fifo("fifo"),
         stillFifo("fifo")},
    };
    // One value for each kind a property list can hold, several of them extreme: an empty text, a
    // date far in the past, and the smallest 64-bit integer. That last one is written as a
    // subtraction because 9223372036854775808 does not fit a long long literal.
    const std::pair<const char*, Value> kinds[] = {
        {"Booleans", Value(false)},
        {"Integers", Value(-9223372036854775807LL - 1)},
        {"Reals", Value(1e300)},
        {"Texts", Value("")},
        {"Dates", Value(foundation::Date{-1e12})},
        {"Data", Value(foundation::Data{{0, 1, 2}})},
        {"Arrays", Value(foundation::Array{Value(1), Value("x")})},
        {"Dictionaries", Value(foundation::Dictionary{{"k", Value(1)}})},
    };
    // The script lowers the battery to 20 so that the alert's code runs with these values, then
    // asks only that the process survived. What each value should mean is not stated here.
    for (const auto& [kind, value] : kinds)
        rows.push_back(
            {std::string("EveryKeyHolding") + kind,
             raw("boot\nbattery level=20\nwait 1\nexpect processes processes.length == 1\n"), 0, "",
             file("raw.plist", [value] { return everyKeyHolding(value); })});
    // Test names have to be unique within the suite, and `CrlfLineEnds` is also a name in
    // scriptRows; the prefix keeps the two apart.
    for (Row& row : rows)
        row.name = "Preferences" + row.name;
    return rows;
}

// These rows are about the text of the script itself. A refused line ends the run with status 2
// and is named by its number, so a fault after `boot` is reported at script.sim:2. Several words
// sit far beyond a limit, and `cut` gives the shortened form their messages must take.
std::vector<Row> scriptRows() {
    std::string letters(1000000, 'a');
    std::string digits(400, '9');
    // A hundred thousand levels of brackets against the limit of 256 named in the message: the
    // parser has to stop by counting and not by running out of stack.
    std::string nested = std::string(100000, '[') + std::string(100000, ']');
    std::string longName = std::string(5000, 'a') + ".png";
    // Built by count because a string made from the literal "\0" would be empty. Joining
    // std::string values keeps the byte.
    std::string nul(1, '\0');
    return {
        {"LaunchOfAMegabyte", "boot\nlaunch " + letters + "\n", 2,
         "script.sim:2: launch takes a bundle identifier of at most 255 characters, not one of "
         "1000000\n"},
        {"ModelOfAMegabyte", "device model=" + letters + "\n", 2,
         "script.sim:1: " + cut("model= takes a model such as iPhone6,2, not " + letters) + "\n"},
        {"ScreenOf400Digits", "device screen=" + digits + "x568\n", 2,
         "script.sim:1: " +
             cut("screen= takes WIDTHxHEIGHT in points such as 320x568, not " + digits + "x568") +
             "\n"},
        {"ExpectValueNestedDeep", "expect system system.brightness == " + nested + "\n", 2,
         "script.sim:1: expect: the VALUE nests deeper than 256 levels\n"},
        {"UnbalancedSingleQuote", "prefs name='abc\n", 2, "script.sim:1: unterminated ' quote\n"},
        {"UnbalancedDoubleQuote", "boot\nexpect \"system system.brightness == 1\n", 2,
         "script.sim:2: unterminated \" quote\n"},
        {"CrlfLineEnds",
         "prefs bannerMode=1\r\n"
         "boot\r\n"
         "expect processes processes.length == 1\r\n",
         0, ""},
        // A message is a C string: it ends at the NUL byte.
        {"NulByteInAWord", "boot\nlaunch com.a" + nul + "b\n", 2,
         "script.sim:2: launch takes a bundle identifier such as com.apple.mobilesms, not com.a\n"},
        {"ScreenshotNameTooLong", "boot\nscreenshot " + longName + "\n", 2,
         "script.sim:2: " + cut("cannot write " + longName + ": File name too long") + "\n"},
        {"ScriptIsAFolder", "", 2, "orlet-sim: cannot read .: it is a folder\n", nullptr, nullptr,
         "run ."},
        // No guess is made for a word this long: no edit table of thirty million rows.
        {"UnknownCommandOf30MillionCharacters", std::string(30000000, 'x') + "\n", 2,
         "script.sim:1: " + cut("unknown command " + std::string(30000000, 'x')) + "\n"},
        {"UnknownCommandStillGuessed", "bot\n", 2,
         "script.sim:1: unknown command bot (did you mean boot?)\n"},
        {"ScreenOfTenThousandPoints", "device screen=10000x10000\n", 2,
         "script.sim:1: screen= takes sides from 1 to 4096 points (what a screenshot can draw), "
         "not 10000x10000\n"},
        {"ScreenOfTheLargestInt", "device screen=2147483647x2147483647\n", 2,
         "script.sim:1: screen= takes sides from 1 to 4096 points (what a screenshot can draw), "
         "not 2147483647x2147483647\n"},
        {"ScreenBelowAPoint", "device screen=0.5x568\n", 2,
         "script.sim:1: screen= takes sides from 1 to 4096 points (what a screenshot can draw), "
         "not 0.5x568\n"},
        // 4096 points at the largest scale, 3: 12288 pixels, which a screenshot draws.
        {"ScreenOfTheLongestSideIsPictured",
         "device model=iPhone7,1 screen=4096x2\nboot\nscreenshot wide.png\n", 0, "", nullptr,
         [](const fs::path& folder) { EXPECT_TRUE(isPng(folder / "wide.png")); }},
        {"BrightnessOfMinusZero",
         "boot\nbrightness -0\nexpect system system.brightness == 0\n"
         "brightness -.0\nexpect system system.brightness == 0\n",
         0, ""},
        {"BrightnessBelowZero", "boot\nbrightness -0.5\n", 2,
         "script.sim:2: brightness takes a value from 0 to 1 such as 0.5, not -0.5\n"},
        {"RemoveTheLockMarker", "remove /.device/locked\n", 2,
         "script.sim:1: /.device/locked is the device's own state, which a script cannot "
         "remove\n"},
        {"RemoveTheStateFolderByAnotherName", "remove //./.device/\n", 2,
         "script.sim:1: //./.device/ is the device's own state, which a script cannot remove\n"},
        {"NeverBooted", "prefs bannerMode=1\nclock 10:00\n", 0,
         "orlet-sim: the script never booted the device: nothing ran\n"},
        {"NothingAtAll", "# only a comment\n", 0,
         "orlet-sim: the script never booted the device: nothing ran\n"},
        // Asking what a device holds before boot is a use of its own.
        {"QueriedWithoutBoot", "install none\nshow packages\n", 0, ""},
        {"ExpectedWithoutBoot", "expect packages packages.length == 1\n", 0, ""},
        {"KeptFolderLaidOutWithoutBoot", "prefs bannerMode=1\n", 0, "", nullptr,
         [](const fs::path& folder) {
             // With --root the folder outlives the run, so laying it out is a result in itself.
             // That is why this row expects no word about a device that never booted, while
             // NeverBooted, with a similar script and no kept folder, does.
             EXPECT_TRUE(fs::is_directory(folder / "kept/.device"));
             fs::remove_all(folder / "kept");
         },
         "run --root kept script.sim"},
    };
}

// These rows vary what already lies where orlet-sim writes or reads: FIFOs, links, older files and
// folders, as the target of a picture or gallery page or as a figure of the host's battery.
// Opening a FIFO with no partner blocks, so a missing check would show up as a test that hangs.
std::vector<Row> fileRows() {
    const std::string notRegular =
        ": it is not a regular file (a FIFO, a device or a socket is never replaced)\n";
    const std::string throughALink = " is a link: not writing through it\n";
    auto link = [](const std::string& name, const std::string& target) -> FolderStep {
        // The target is stored as given and so resolves from the link's own folder. The link can
        // be made whether or not its target exists.
        return [=](const fs::path& folder) { fs::create_symlink(target, folder / name); };
    };
    // Makes a battery folder with one figure per file. The temperature is a parameter because rows
    // try the largest and smallest 64-bit integers there; rows with another bad figure pass an
    // ordinary value and then replace a file through `both`.
    auto supply = [](const std::string& temperature) -> FolderStep {
        return [=](const fs::path& folder) {
            fs::create_directories(folder / "supply/BAT0");
            for (auto [name, value] : {std::pair<std::string, std::string>{"type", "Battery"},
                                       {"status", "Discharging"},
                                       {"capacity", "50"},
                                       {"temp", temperature}})
                std::ofstream(folder / "supply/BAT0" / name) << value << "\n";
        };
    };
    // The script sets the level to 20 itself and then expects the alert's window. A row passes
    // only if the device goes on working after the bad figure, not merely if the figure is
    // reported.
    const std::string hostBattery = "device battery=host power-supply=supply\nboot\n"
                                    "battery level=20\nwait 1\n"
                                    "expect windows windows.length == 1\n";
    return {
        {"ScreenshotOntoAFifo", "boot\nscreenshot fifo.png\n", 2,
         "script.sim:2: cannot write fifo.png" + notRegular, fifo("fifo.png"),
         stillFifo("fifo.png")},
        {"ScreenshotThroughALinkToAFifo", "boot\nscreenshot picture.png\n", 2,
         "script.sim:2: picture.png" + throughALink,
         both(fifo("fifo"), link("picture.png", "fifo")),
         [](const fs::path& folder) {
             // Both ends are checked: the link must not have been replaced by a picture, and the
             // FIFO behind it must still be one.
             EXPECT_TRUE(fs::is_symlink(folder / "picture.png"));
             stillFifo("fifo")(folder);
         }},
        {"ScreenshotOverAFile", "boot\nscreenshot picture.png\n", 0, "",
         file("picture.png", [] { return bytesOf("an older picture"); }),
         [](const fs::path& folder) {
             EXPECT_TRUE(isPng(folder / "picture.png"));
             // The test has already removed out.txt and err.txt when `check` runs, so exactly four
             // entries remain. A partial file left beside the picture would make it five.
             EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 4)
                 << "script.sim, tmp, the decoy and the picture, no partial file";
         }},
        {"ScreenshotThroughALinkToAFile", "boot\nscreenshot picture.png\n", 2,
         "script.sim:2: picture.png" + throughALink,
         both(file("target.png", [] { return bytesOf("older"); }),
              link("picture.png", "target.png")),
         [](const fs::path& folder) {
             EXPECT_TRUE(fs::is_symlink(folder / "picture.png"));
             // The older text is not a PNG, so a PNG here would mean that the picture was written
             // through the link.
             EXPECT_FALSE(isPng(folder / "target.png"));
         }},
        {"HostTemperatureOfTheLargestInteger", hostBattery, 0, "", supply("9223372036854775807")},
        {"HostTemperatureOfTheSmallestInteger", hostBattery, 0, "", supply("-9223372036854775808")},
        {"GalleryOntoAFifo", "", 2, "orlet-sim: cannot write fifo.html" + notRegular,
         fifo("fifo.html"), stillFifo("fifo.html"), "gallery --out fifo.html script.sim"},
        {"GalleryThroughALinkToAFifo", "", 2, "orlet-sim: page.html" + throughALink,
         both(fifo("fifo"), link("page.html", "fifo")), stillFifo("fifo"),
         "gallery --out page.html script.sim"},
        {"GalleryOverAFile", "", 0, "", file("page.html", [] { return bytesOf("an older page"); }),
         [](const fs::path& folder) {
             std::string text = fileText(folder / "page.html");
             EXPECT_NE(text.find("<html"), std::string::npos) << text;
             fs::remove(folder / "page.html");
         },
         "gallery --out page.html script.sim"},
        {"GalleryIntoAMissingFolder", "", 2,
         "orlet-sim: cannot write missing/page.html: there is no folder {dir}/missing\n", nullptr,
         nullptr, "gallery --out missing/page.html script.sim"},
        {"HostCapacityAFifo", hostBattery, 0,
         "orlet-sim: battery: {dir}/supply/BAT0/capacity is no regular file: the figure is "
         "missing\n",
         both(supply("300"), replacedByFifo("supply/BAT0/capacity")),
         stillFifo("supply/BAT0/capacity")},
        {"HostChargerTypeAFifo", hostBattery, 0,
         "orlet-sim: battery: {dir}/supply/AC/type is no regular file: the figure is missing\n",
         both(supply("300"), both(makeFolder("supply/AC"), fifo("supply/AC/type"))),
         stillFifo("supply/AC/type")},
        {"HostTemperatureOfTwoGibibytesWithoutALineEnd", hostBattery, 0,
         "orlet-sim: battery: {dir}/supply/BAT0/temp holds more than 4 KiB: the figure is "
         "missing\n",
         both(supply("300"),
              [](const fs::path& folder) {
                  // The wide type is needed because 2 << 30 does not fit a 32-bit int. The file
                  // reads as zeros with no line end, so a reader that waits for one would take in
                  // all two gibibytes; it has to stop at its own limit.
                  fs::resize_file(folder / "supply/BAT0/temp", std::uintmax_t{2} << 30); // sparse
              })},
        {"HostStatusAFolder", hostBattery, 0,
         "orlet-sim: battery: {dir}/supply/BAT0/status is no regular file: the figure is "
         "missing\n",
         both(supply("300"),
              [](const fs::path& folder) {
                  // The file has to go first, as a folder cannot be made over it.
                  fs::remove(folder / "supply/BAT0/status");
                  fs::create_directory(folder / "supply/BAT0/status");
              })},
        {"AbandonedDeviceFolder", "boot\n", 0, "",
         [](const fs::path& folder) {
             // Sets up what a killed run leaves behind: a device folder with its lock marker. The
             // row has no check of its own, because the test's demand that `tmp` be empty at the
             // end already requires the next run to clear it away.
             fs::create_directories(folder / "tmp/orlet-device-killed/.device");
             std::ofstream(folder / "tmp/orlet-device-killed/.device/locked").close();
         }},
    };
}

// A tweak's package, made with dpkg-deb: Tweak.dylib (never loaded: its filter list keeps it
// out) and `filterList` as its Tweak.plist.
FolderStep tweakPackage(std::function<Bytes()> filterList) {
    // Lays out a staging tree, packs it and deletes it, so that only tweak.deb is left for the
    // script to install. The filter list is made at that moment, not when the table is built.
    // dpkg-deb has to be present on the machine running the tests.
    return [filterList](const fs::path& folder) {
        fs::path stage = folder / "stage";
        fs::path plugins = stage / "Library/MobileSubstrate/DynamicLibraries";
        fs::create_directories(plugins);
        fs::create_directories(stage / "DEBIAN");
        writeBytes(stage / "DEBIAN/control",
                   bytesOf("Package: com.example.tweak\nVersion: 1.0\nArchitecture: all\n"
                           "Maintainer: Someone <someone@example.com>\nDescription: a tweak\n"));
        writeBytes(plugins / "Tweak.dylib", {});
        writeBytes(plugins / "Tweak.plist", filterList());
        // --root-owner-group records root as the owner without the test having to run as root.
        // Only standard output is dropped; dpkg-deb's errors stay visible in the test log.
        std::string build = "dpkg-deb --root-owner-group -Zgzip --build '" + stage.string() +
                            "' '" + (folder / "tweak.deb").string() + "' >/dev/null";
        ASSERT_EQ(std::system(build.c_str()), 0);
        fs::remove_all(stage);
    };
}

// A tweak installed with a filter list of each form that cannot be read loads nowhere; the device
// says why in `show processes` and in its log, once, and boots with Orlet all the same.
std::vector<Row> filterListRows() {
    using foundation::Array;
    using foundation::Dictionary;
    auto serialized = [](const Value& value, foundation::PlistFormat format) {
        return foundation::serializePropertyList(value, format);
    };
    auto truncated = [](Bytes bytes) {
        // Keeps the first two thirds, rounded down: 100 bytes become 66. `bytes` is a copy, so the
        // caller's list stays whole.
        bytes.resize(bytes.size() * 2 / 3);
        return bytes;
    };
    // A correct list that would let the tweak into SpringBoard. In the truncated rows the cut
    // alone is what makes it unusable.
    const Value springBoardOnly = Dictionary{
        {"Filter", Value(Dictionary{{"Bundles", Value(Array{"com.apple.springboard"})}})}};
    auto bundles = [](Array names) {
        return Value(
            Dictionary{{"Filter", Value(Dictionary{{"Bundles", Value(std::move(names))}})}});
    };
    // `reason` is stated once and expected in three places: the process's skipped list, the
    // device's log and standard error. A change to the program's wording needs only this text
    // changed.
    struct Broken {
        std::string name;
        std::function<Bytes()> filterList;
        std::string reason;
    };
    // The lambdas that need the helpers capture by copy, since they run long after this function
    // has returned.
    const std::vector<Broken> broken = {
        {"TextTruncated",
         [] { return bytesOf(R"({ Filter = { Bundles = ( "com.apple.springboard" ); })"); },
         "Tweak.plist is no property list: line 1: the text ends inside the dictionary opened on "
         "line 1"},
        {"XmlTruncated",
         [=] { return truncated(serialized(springBoardOnly, foundation::PlistFormat::Xml)); },
         "Tweak.plist is no property list: no readable XML property list"},
        {"BinaryTruncated",
         [=] { return truncated(serialized(springBoardOnly, foundation::PlistFormat::Binary)); },
         "Tweak.plist is no property list: no readable binary property list, or one that nests "
         "deeper than 512 levels or expands to more than 1048576 values"},
        {"TextArrayRoot", [] { return bytesOf(R"(( "com.apple.springboard" ))"); },
         "Tweak.plist's root is an array, not a dictionary"},
        {"XmlTextRoot",
         [=] { return serialized(Value("com.apple.springboard"), foundation::PlistFormat::Xml); },
         "Tweak.plist's root is a text, not a dictionary"},
        {"BinaryArrayRoot",
         [=] {
             return serialized(Value(Array{"com.apple.springboard"}),
                               foundation::PlistFormat::Binary);
         },
         "Tweak.plist's root is an array, not a dictionary"},
        {"FilterAnArray", [] { return bytesOf("{ Filter = ( com.apple.springboard ); }"); },
         "Tweak.plist's Filter is an array, not a dictionary"},
        {"BundlesAText",
         [] { return bytesOf(R"({ Filter = { Bundles = "com.apple.springboard"; }; })"); },
         "Tweak.plist: Filter → Bundles is a text, not an array of texts"},
        {"BundlesHoldingANumber",
         [=] {
             // The number stands beside a name that is valid and would match. The tweak still has
             // to stay out, so one wrong entry rejects the whole list and is not just passed over.
             return serialized(bundles(Array{Value(1), "com.apple.springboard"}),
                               foundation::PlistFormat::Xml);
         },
         "Tweak.plist: Filter → Bundles holds a number, not only texts"},
        {"BundlesHoldingADictionary",
         [=] {
             return serialized(bundles(Array{Value(Dictionary{}), "com.apple.springboard"}),
                               foundation::PlistFormat::Binary);
         },
         "Tweak.plist: Filter → Bundles holds a dictionary, not only texts"},
        {"HundredThousandNames",
         [] {
             // The first name is the process's own, followed by n0 to n99999: 100001 names against
             // a limit of 10000. A reader that merely stopped at the limit would already have
             // found the match and loaded the tweak.
             std::string text = "{ Filter = { Bundles = ( com.apple.springboard";
             for (int name = 0; name < 100000; ++name)
                 text += ", n" + std::to_string(name);
             return bytesOf(text + " ); }; }");
         },
         "Tweak.plist: Filter → Bundles lists more than 10000 names"},
    };
    std::vector<Row> rows;
    // Each row asks the same of the device: Orlet is the only plug-in loaded, and the skipped
    // entry and the log line carry the reason. Standard error is compared as a whole, so the
    // message may appear there just once.
    for (const Broken& list : broken)
        rows.push_back(
            {"FilterList" + list.name,
             "install tweak.deb\nboot\n"
             "expect processes processes[0].plugins == '[\"Orlet\"]'\n"
             "expect processes processes[0].skipped[0].reason == \"" +
                 list.reason +
                 "\"\n"
                 "expect log log[1].text == \"Tweak.dylib loads nowhere: " +
                 list.reason + "\"\n",
             0,
             "orlet-sim: com.apple.springboard: Tweak.dylib loads nowhere: " + list.reason + "\n",
             tweakPackage(list.filterList)});
    // For a tweak's CI, --strict turns a plug-in that did not load into a failed run.
    auto misspelt = [] { return bytesOf("{ Filter = { Bundle = ( com.apple.springboard ); }; }"); };
    // This list can be read and has the right shape; only the key is misspelt, as Bundle for
    // Bundles. The message names both what was found and what is allowed.
    std::string reason = "Tweak.plist's Filter names no Bundles, Executables or Classes (it has "
                         "Bundle); a filter list can have Bundles, Executables, Classes and Mode";
    // Status 1 and not 2: the script itself ran to its end, and --strict turns the skipped plug-in
    // into a failure afterwards. The reason is printed as usual, followed by the count.
    rows.push_back({"FilterListStrict", "install tweak.deb\nboot\n", 1,
                    "orlet-sim: com.apple.springboard: Tweak.dylib loads nowhere: " + reason +
                        "\norlet-sim: --strict: 1 plug-in or pane did not load\n",
                    tweakPackage(misspelt), nullptr, "run --strict script.sim"});
    // The counterpart to the row above: --strict alone changes neither the status nor the output
    // when nothing was skipped.
    rows.push_back({"FilterListStrictWithNothingSkipped", "boot\n", 0, "", nullptr, nullptr,
                    "run --strict script.sim"});
    return rows;
}

// googletest finds this function through Row's namespace and uses it to show a parameter. Without
// it a failure would print the raw bytes of the object.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// The names from the four functions end up in one suite, so they have to differ across all of them
// and not just within one.
std::vector<Row> allRows() {
    std::vector<Row> rows = preferenceRows();
    for (auto more : {scriptRows(), fileRows(), filterListRows()})
        rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

class BadInput : public ::testing::TestWithParam<Row> {
protected:
    // `tmp` has to exist before the run because TMPDIR points to it. The decoy is written before
    // the outside files are first recorded, which gives the later comparison something to compare
    // with.
    void SetUp() override {
        fs::create_directories(folder / "tmp");
        std::ofstream(decoy(), std::ios::binary) << "a file of this machine's, not the device's\n";
    }
    fs::path decoy() const { return folder / "decoy"; }

    ScratchFolder folder{"bad-input"};
};

TEST_P(BadInput, EndsAsStated) {
    const Row& row = GetParam();
    writeBytes(folder / "script.sim", bytesOf(row.script));
    if (row.setUp) row.setUp(folder.path());
    // Taken after `setUp` and right before the run, so that any difference found later comes from
    // orlet-sim and not from preparing the row.
    const auto outside = outsideFiles(ORLET_SIM, {decoy()});
    std::string command = "cd '" + folder.string() + "' && TMPDIR='" + (folder / "tmp").string() +
                          "' '" ORLET_SIM "' " + row.arguments + " >out.txt 2>err.txt </dev/null";
    int status = std::system(command.c_str());
    // An exit code exists only after a normal end, so this must stop the test before WEXITSTATUS
    // is used. If the shell instead turns a signal into the code 128 plus its number, the
    // comparison of the status below catches it.
    ASSERT_TRUE(WIFEXITED(status)) << "orlet-sim ended by a signal";
    std::string err = fileText(folder / "err.txt");
    // These belong to the test, not to the program, and have to be gone before `check`, which may
    // count the entries of the folder.
    fs::remove(folder / "out.txt");
    fs::remove(folder / "err.txt");
    std::string expected = row.err;
    // Replaces one occurrence at a time until none is left; 5 is the length of "{dir}". The loop
    // ends because the folder's path does not contain that text itself. With it, "{dir}/raw.plist"
    // becomes the full path that the program prints.
    for (std::size_t at; (at = expected.find("{dir}")) != std::string::npos;)
        expected.replace(at, 5, folder.string());
    EXPECT_EQ(WEXITSTATUS(status), row.status) << err;
    EXPECT_EQ(err, expected);
    // Applies to refused runs as well: a run that stops at a bad line has to clear its temporary
    // files like one that succeeds.
    EXPECT_TRUE(fs::is_empty(folder / "tmp")) << "a temporary file was left behind";
    EXPECT_EQ(outsideFiles(ORLET_SIM, {decoy()}), outside) << "a file outside the device changed";
    // Comes last so that it sees the folder as the run left it. The EXPECTs above do not end the
    // test, so it also runs when the status or the message was wrong.
    if (row.check) row.check(folder.path());
}

// The row's name becomes part of the test's name, which lets a single case be selected with a
// filter. googletest accepts only letters, digits and underscores there and refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Rows, BadInput, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
