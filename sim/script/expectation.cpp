/*
 * Carries out the two forms of `expect`: one compares a value found in a query's answer, the other
 * compares the screen with a saved PNG. Both are parsed first and checked later, so a malformed
 * line raises ScriptError before a query is asked or a screen drawn. A check returns quietly when
 * it holds and raises ExpectationFailed when it does not. The screen check also reads the
 * process-wide PictureSettings, which decide whether a differing picture fails the script or is
 * replaced on disk.
 */
#include "sim/script/expectation.h"

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/host_files.h"
#include "sim/ipc/channel.h"
#include "sim/picture/comparison.h"
#include "sim/script/screen_picture.h"
#include "sim/word_shapes.h"
#include "sim/words.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <unistd.h>

namespace sim {
namespace {

// Far deeper than any query's answer; copying, comparing and printing a value recurse a level at
// a time, so a value nested without end would overflow the stack.
constexpr int valueNestingLimit = 256;

// Reads VALUE as JSON and falls back to the bare text: 12 becomes a number, true a boolean, "12"
// in quotes a string, and abc, which is no JSON, the string abc.
nlohmann::json valueOf(const std::string& text) {
    using Event = nlohmann::json::parse_event_t;
    // The parser calls this as it goes, so a value nested too deep is stopped before it has been
    // built. The exception leaves through parse() even though the parser's own exceptions are
    // turned off below.
    auto bounded = [](int depth, Event event, nlohmann::json&) {
        bool opens = event == Event::array_start || event == Event::object_start;
        // The outermost bracket arrives with depth 0, so 256 nested arrays (depths 0 to 255) pass
        // and the 257th raises.
        if (opens && depth >= valueNestingLimit) // `depth` counts the levels around this one
            throw ScriptError("expect: the VALUE nests deeper than " +
                              std::to_string(valueNestingLimit) + " levels");
        // True keeps the element; false would silently drop it from the value.
        return true;
    };
    // With exceptions off, a syntax error yields a discarded value instead of throwing, which is
    // what tells plain text from JSON.
    nlohmann::json value = nlohmann::json::parse(text, bounded, false);
    return value.is_discarded() ? nlohmann::json(text) : value;
}

} // namespace

Expectation::Expectation(QueryRequest query, JsonPath path, Operator op, std::string opText,
                         nlohmann::json value)
    : query_(std::move(query)), path_(std::move(path)), operator_(op),
      operatorText_(std::move(opText)), value_(std::move(value)) {}

Expectation Expectation::parse(const std::vector<std::string>& arguments) {
    if (arguments.size() != 4)
        throw ScriptError("expect takes QUERY PATH OP VALUE (quote a VALUE that has blanks)");
    // QUERY reaches this as one argument even when it was quoted with blanks, so it is split again
    // here. A leading `show` is dropped, which makes `show hooks` and `hooks` the same request.
    std::vector<std::string> queryWords = splitWords(arguments[0]);
    if (!queryWords.empty() && queryWords.front() == "show") queryWords.erase(queryWords.begin());
    static const std::map<std::string, Operator> operators = {
        {"==", Operator::Equal},
        {"!=", Operator::NotEqual},
        {"<", Operator::Less},
        {">", Operator::Greater},
    };
    auto op = operators.find(arguments[2]);
    if (op == operators.end())
        throw ScriptError("unknown comparison " + arguments[2] + " (one of == != < >)");
    return Expectation(parseQuery(queryWords), JsonPath::parse(arguments[1]), op->second, op->first,
                       valueOf(arguments[3]));
}

// Equality follows the JSON library: 1 equals 1.0, while the number 1 and the text "1" are
// unequal, so `!=` holds between them.
bool Expectation::holds(const nlohmann::json& found) const {
    switch (operator_) {
    case Operator::Equal:
        return found == value_;
    case Operator::NotEqual:
        return found != value_;
    case Operator::Less:
    case Operator::Greater: {
        // The library orders values of different types by their type, so without this guard the
        // number 5 would count as less than any text. Mixed types therefore satisfy neither `<`
        // nor `>`. Two texts compare character by character: "10" is less than "9".
        bool comparable =
            (found.is_number() && value_.is_number()) || (found.is_string() && value_.is_string());
        if (!comparable) return false;
        return operator_ == Operator::Less ? found < value_ : found > value_;
    }
    }
    return false;
}

// A path that finds nothing fails whatever the operator, `!=` included: an absent value does not
// count as a different one.
void Expectation::check(const nlohmann::json& answer) const {
    std::optional<nlohmann::json> found = path_.find(answer);
    std::string wanted = "wanted " + operatorText_ + " " + dumpLine(value_);
    if (!found)
        throw ExpectationFailed("expect failed: " + query_.text() + " has nothing at " +
                                path_.text() + " (" + wanted + "); it answered " +
                                dumpLine(answer));
    if (!holds(*found))
        throw ExpectationFailed("expect failed: " + path_.text() + " is " + dumpLine(*found) +
                                " (" + wanted + ")");
}

// The environment is read once, on the first call, and only the exact text 1 turns updating on.
// Callers get a reference to the one shared object, so a change made through it holds for later
// checks.
PictureSettings& pictureSettings() {
    static PictureSettings settings = [] {
        PictureSettings given;
        const char* update = std::getenv("ORLET_UPDATE_PICTURES");
        given.update = update && std::string(update) == "1";
        return given;
    }();
    return settings;
}

namespace {

namespace fs = std::filesystem;

// A saved picture is at most a few screens; anything far larger is no picture of one.
constexpr std::uintmax_t savedPictureLimit = 256ull * 1024 * 1024;

// FILE.png as FILE.SUFFIX.png.
fs::path withSuffix(const fs::path& file, const std::string& suffix) {
    // The stem loses just the last extension, so suffixes can be stacked: home.png with the
    // profile small gives home.small.png, and that with "actual" gives home.small.actual.png. The
    // folder is kept.
    fs::path named = file;
    return named.replace_filename(file.stem().string() + "." + suffix + ".png");
}

// The callback reports by text: empty when every byte was written, otherwise the system's reason.
void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    replaceRegularFile(writableRegularFile(path), [&](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()
                   ? std::string()
                   : std::string(std::strerror(errno));
    });
}

// The screen as a screenshot draws it: its PNG file's bytes, by way of a file of its own in the
// temporary folder.
std::vector<std::uint8_t> screenBytes(Device& device) {
    std::string pattern = (fs::temp_directory_path() / "orlet-screen-XXXXXX.png").string();
    // Fills in the six X's in place; 4 is the length of the ".png" that must stay behind them.
    int descriptor = mkstemps(pattern.data(), 4);
    if (descriptor < 0)
        throw DeviceFailure("expect screen: cannot make a temporary file: " +
                            std::string(std::strerror(errno)));
    // The descriptor is not needed, as drawing and reading both go by name; the empty file keeps
    // the name taken.
    close(descriptor);
    // Removes the file on every way out, also when drawing or reading throws. The error goes to a
    // variable because a destructor must not throw.
    struct Remover {
        fs::path path;
        ~Remover() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } remover{pattern};
    drawScreen(device, pattern);
    return readRegularFile(pattern, savedPictureLimit);
}

// The same X,Y,W,H form that `region=` takes, so a box from a failure message can be put into a
// script as it is.
std::string boxText(const PixelBox& box) {
    return std::to_string(box.x) + "," + std::to_string(box.y) + "," + std::to_string(box.width) +
           "," + std::to_string(box.height);
}

} // namespace

// Takes the file first, then at most one `tolerance=` and one `region=` in either order.
ScreenExpectation ScreenExpectation::parse(const std::vector<std::string>& arguments) {
    static const char* usage = "usage: expect screen FILE.png [tolerance=N] [region=X,Y,W,H]";
    if (arguments.empty() || arguments.size() > 3) throw ScriptError(usage);
    ScreenExpectation expectation;
    expectation.file_ = arguments[0];
    if (arguments[0].empty() || expectation.file_.extension() != ".png" ||
        expectation.file_.stem().empty())
        throw ScriptError("expect screen compares with a PNG file: name it FILE.png, not " +
                          arguments[0]);
    bool toleranceGiven = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        std::size_t equals = word.find('=');
        std::string key = word.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (key == "tolerance" && equals != std::string::npos && !toleranceGiven) {
            std::optional<std::int64_t> tolerance = wholeNumberOf(value);
            if (!tolerance || *tolerance < 0 || *tolerance > 255)
                throw ScriptError("tolerance= takes a difference from 0 to 255 in a channel, not " +
                                  value);
            expectation.tolerance_ = static_cast<int>(*tolerance);
            toleranceGiven = true;
        } else if (key == "region" && equals != std::string::npos && !expectation.region_) {
            std::vector<std::int64_t> figures;
            // Running while `from` is at most the size lets a trailing comma still yield a last,
            // empty piece. For 0,0,320,64 (10 characters) `from` goes 0, 2, 4, 8 and then 11,
            // which ends the loop with four figures.
            for (std::size_t from = 0; from <= value.size();) {
                std::size_t comma = std::min(value.find(',', from), value.size());
                std::optional<std::int64_t> figure =
                    wholeNumberOf(std::string_view(value).substr(from, comma - from));
                // -1 marks a bad figure, to be refused below. The limit of a million keeps x +
                // width, added as int in check(), at two million or less.
                figures.push_back(figure && *figure >= 0 && *figure <= 1'000'000 ? *figure : -1);
                from = comma + 1;
            }
            if (figures.size() != 4 || std::count(figures.begin(), figures.end(), -1) ||
                figures[2] == 0 || figures[3] == 0)
                throw ScriptError("region= takes X,Y,W,H in pixels of the picture, W and H above "
                                  "0, not " +
                                  value);
            expectation.region_ =
                Region{static_cast<int>(figures[0]), static_cast<int>(figures[1]),
                       static_cast<int>(figures[2]), static_cast<int>(figures[3])};
        } else {
            // Reached by an unknown key, a key without '=', and an option given twice.
            throw ScriptError(usage);
        }
    }
    return expectation;
}

// The order of the tests matters: the saved file must exist, be no link and decode, then the sizes
// must agree, and only then are the region and the pixels looked at.
void ScreenExpectation::check(Device& device) const {
    if (!device.booted())
        throw ScriptError("expect screen comes after boot: only a booted device has a screen");
    const PictureSettings& settings = pictureSettings();
    fs::path named = settings.profile.empty() ? file_ : withSuffix(file_, settings.profile);
    // `saved` is where the file lies, while `named` stays as the script wrote it and is used in
    // messages.
    fs::path saved = named;
    if (saved.is_relative() && !device.options().scriptFolder.empty())
        saved = fs::path(device.options().scriptFolder) / saved;
    fs::path actualFile = withSuffix(saved, "actual"), diffFile = withSuffix(saved, "diff");
    std::string shown = named.string(), actualShown = withSuffix(named, "actual").string();

    // The PNG bytes are kept beside the decoded pixels, so what gets saved is the drawn file
    // itself and not a second encoding.
    std::vector<std::uint8_t> drawn = screenBytes(device);
    Pixels actual = decodePng(drawn);
    auto say = [&](const std::string& message) {
        if (device.options().warn)
            device.options().warn(message);
        else
            std::cerr << "orlet-sim: " << message << '\n';
    };
    std::error_code error;
    // What an earlier failure left beside the picture, once the picture holds.
    auto removeStale = [&] {
        // The status is taken without following links, so a link or folder with one of these names
        // is left alone.
        for (const fs::path& stale : {actualFile, diffFile})
            if (fs::is_regular_file(fs::symlink_status(stale, error))) fs::remove(stale, error);
    };
    // Saves the whole screen, even when `region=` narrowed the comparison. Writing comes first, so
    // a failed write leaves the earlier failure's pictures in place.
    auto replaceSaved = [&](const std::string& why) {
        writeFile(saved, drawn);
        removeStale();
        say("expect screen: " + shown + ": " + why + ": saved the screen in its place");
    };
    // Always throws; `return fail(...)` merely ends the branch.
    auto fail = [&](const std::string& why) {
        std::string where = "; the screen is in " + actualShown;
        try {
            writeFile(actualFile, drawn);
        } catch (const std::exception& unwritable) { // the failure matters more than the file
            where = "; the screen could not be kept: " + std::string(unwritable.what());
        }
        throw ExpectationFailed("expect screen failed: " + shown + ": " + why + where);
    };

    // Looks at the name itself, so a link to nothing counts as existing and is refused as a link
    // below.
    fs::file_status status = fs::symlink_status(saved, error);
    if (!fs::exists(status)) {
        if (settings.update) return replaceSaved("there was no saved picture");
        return fail("there is no saved picture (--update-pictures saves the screen as it)");
    }
    if (fs::is_symlink(status)) return fail("it is a link: a saved picture is a regular file");
    Pixels expected;
    try {
        expected = decodePng(readRegularFile(saved, savedPictureLimit));
    } catch (const ScriptError& unreadable) { // a folder, a device, a FIFO, unreadable
        return fail(unreadable.what());
    } catch (const PictureError& notPicture) {
        if (settings.update) return replaceSaved(notPicture.what());
        return fail(notPicture.what());
    }
    std::string sizes = "the screen is " + std::to_string(actual.width) + "x" +
                        std::to_string(actual.height) + " pixels, the saved picture " +
                        std::to_string(expected.width) + "x" + std::to_string(expected.height);
    if (expected.width != actual.width || expected.height != actual.height) {
        if (settings.update) return replaceSaved(sizes);
        return fail(sizes);
    }
    std::optional<PixelBox> region;
    if (region_) {
        region = PixelBox{region_->x, region_->y, region_->width, region_->height};
        if (region->x + region->width > actual.width || region->y + region->height > actual.height)
            throw ScriptError("expect screen: region=" + boxText(*region) +
                              " reaches outside the screen of " + std::to_string(actual.width) +
                              "x" + std::to_string(actual.height) + " pixels");
    }
    PictureDifference difference = comparePixels(expected, actual, tolerance_, region);
    // A screen within the tolerance leaves the saved picture untouched, also when updating.
    if (difference.count == 0) return removeStale();
    std::string counted = std::to_string(difference.count) +
                          (difference.count == 1 ? " pixel differs" : " pixels differ") +
                          " by more than " + std::to_string(tolerance_) + " in the box " +
                          boxText(difference.box);
    if (settings.update) return replaceSaved(counted);
    // Gets the same tolerance and region as the comparison, so the picture matches the count in
    // the message.
    writeFile(diffFile, encodePng(differencePicture(expected, actual, tolerance_, region)));
    writeFile(actualFile, drawn);
    throw ExpectationFailed("expect screen failed: " + shown + ": " + counted + " (x,y,w,h); " +
                            "the screen is in " + actualShown + ", the changes in " +
                            withSuffix(named, "diff").string());
}

} // namespace sim
