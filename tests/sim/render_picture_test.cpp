// Screen pictures drawn from described screens: the picture's size, where views land, what is left
// out, and the content kinds that change pixels (text weight, template tint, blur).

#include "sim/painter/render.h"
#include "testing/device_folder.h"
#include "testing/files.h"
#include "testing/picture_pixels.h"

#include <array>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using Pixel = sim::ScreenPicture::Pixel;

// A folder of its own for each test, for image files.
class RenderPictureTest : public ::testing::Test {
protected:
    // Takes the screen by value so the path mapping can be added to it. Each call replaces
    // picture_, so a reference from an earlier call dangles, and at() and inkIn() read the newest
    // picture; they need a call to this first.
    const sim::ScreenPicture& picture(sim::ScreenState screen) {
        screen.hostPath = [this](std::string_view path) {
            // The leading slash has to go: joining an absolute path would drop folder_ and reach
            // the host's own files. "/i.png" becomes "i.png" inside the folder.
            return (folder_ / fs::path(path).relative_path()).string();
        };
        picture_ = std::make_unique<sim::ScreenPicture>(screen);
        return *picture_;
    }

    // The colour at a point of the last picture.
    Pixel at(double x, double y) const { return picture_->pixelAt(x, y); }

    // Dark pixels inside a rectangle of points: how much ink text left there.
    int inkIn(double x, double y, double width, double height) const {
        // Half-point steps visit each pixel once on a screen of scale 2. A pixel is ink when its
        // channels sum to less than 200 of 765, so faint antialiased edges are left out.
        int ink = 0;
        for (double py = y; py < y + height; py += 0.5)
            for (double px = x; px < x + width; px += 0.5) {
                Pixel pixel = at(px, py);
                if (pixel.red + pixel.green + pixel.blue < 200) ++ink;
            }
        return ink;
    }

    // Creates the parent folders first, as cairo does not. The image stays the caller's to
    // destroy. A failed assertion returns from this helper alone, and the calling test runs on.
    void writeFile(const std::string& devicePath, cairo_surface_t* image) {
        fs::path host = folder_ / fs::path(devicePath).relative_path();
        fs::create_directories(host.parent_path());
        ASSERT_EQ(cairo_surface_write_to_png(image, host.c_str()), CAIRO_STATUS_SUCCESS);
    }

    // A square image of one opaque colour.
    void writeSquare(const std::string& devicePath, double red, double green, double blue,
                     int side = 20) {
        // The side is in pixels, not points. The context is released before the file is written,
        // the surface after it.
        cairo_surface_t* square = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* cairo = cairo_create(square);
        cairo_set_source_rgb(cairo, red, green, blue);
        cairo_paint(cairo);
        cairo_destroy(cairo);
        writeFile(devicePath, square);
        cairo_surface_destroy(square);
    }

    // The bytes of the PNG file of a picture.
    std::string pngOf(const sim::ScreenPicture& drawn, const std::string& name = "bytes.png") {
        // The file is removed once read, so the next call can use the same name and the folder
        // holds nothing extra.
        fs::path file = folder_ / name;
        drawn.writePng(file.string());
        std::string bytes = fileText(file);
        fs::remove(file);
        return bytes;
    }

    // Declared ahead of picture_, so it outlives the picture, whose host paths are built from it.
    ScratchFolder folder_{"render"};
    std::unique_ptr<sim::ScreenPicture> picture_;
};

// Describes a view by its frame and derives the bounds and centre from it: {50, 100, 80, 40} gives
// bounds {0, 0, 80, 40} and centre {90, 120}. The keys in extra are merged last and replace those
// set here. A transform in extra changes none of the derived values, so the frame passed is the
// one before the transform.
Json box(std::array<double, 4> frame, Json background, Json extra = Json::object()) {
    Json node = {{"class", "UIView"},
                 {"frame", frame},
                 {"bounds", {0, 0, frame[2], frame[3]}},
                 {"center", {frame[0] + frame[2] / 2, frame[1] + frame[3] / 2}},
                 {"background", background},
                 {"children", Json::array()}};
    node.update(extra);
    return node;
}

// A full-screen, clear window holding `children`.
Json window(Json children, double width = 320, double height = 568) {
    // A null background means no colour of its own. Level 1100 puts the window above the status
    // bar, which a test that needs another order must override.
    Json node = box({0, 0, width, height}, nullptr, {{"class", "UIWindow"}, {"level", 1100}});
    node["children"] = std::move(children);
    return node;
}

// Channels in a description run from 0 to 1, while pixels read back run from 0 to 255.
const Json red = {1, 0, 0, 1};

// The margin of 15 lets slight blending or rounding pass as red.
bool isRed(const Pixel& pixel) {
    return pixel.red > 240 && pixel.green < 15 && pixel.blue < 15;
}

TEST_F(RenderPictureTest, PictureIsTheScreenTimesItsScale) {
    struct Case {
        double width, height, scale;
        int pixelWidth, pixelHeight;
    };
    // Points times scale: 414 by 736 at 3 gives 1242 by 2208. The last case is wider than it is
    // high.
    for (Case c : {Case{320, 568, 2, 640, 1136}, Case{375, 667, 2, 750, 1334},
                   Case{414, 736, 3, 1242, 2208}, Case{568, 320, 2, 1136, 640}}) {
        sim::ScreenState screen;
        screen.width = c.width;
        screen.height = c.height;
        screen.scale = c.scale;
        screen.statusBar = {"9:41 AM", 20, true};
        const sim::ScreenPicture& drawn = picture(screen);
        EXPECT_EQ(drawn.pixelWidth(), c.pixelWidth) << c.width;
        EXPECT_EQ(drawn.pixelHeight(), c.pixelHeight) << c.width;
    }
}

TEST_F(RenderPictureTest, WrittenFileHoldsThePicture) {
    sim::ScreenState screen;
    // The size and scale are left at their defaults, which the checks below show to be 320 by 568
    // points at scale 2.
    screen.windows = {window({box({50, 100, 80, 40}, red)})};
    std::string file = (folder_ / "screen.png").string();
    picture(screen).writePng(file);
    Surface read = readPng(file);
    ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read.get()), 640);
    EXPECT_EQ(cairo_image_surface_get_height(read.get()), 1136);
    EXPECT_EQ(pixelValue(read.get(), 120, 220), 0xFFFF0000u); // opaque red at (60, 110)
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1)
        << "no partial file is left beside it";
}

TEST_F(RenderPictureTest, UnpicturableScreenIsRefused) {
    // Zero, negative, too large, and NaN. NaN fails every ordered comparison, so a bare test for
    // width <= 0 would let it through.
    for (double width : {0.0, -10.0, 1e6, std::nan("")}) {
        sim::ScreenState screen;
        screen.width = width;
        EXPECT_THROW(sim::ScreenPicture{screen}, std::runtime_error) << width;
    }
}

TEST_F(RenderPictureTest, UnwritableFileIsReportedAndLeavesNothing) {
    // The picture itself is drawn without trouble; the failure has to come from the write, which
    // must not create the absent folder.
    const sim::ScreenPicture& screen = picture({});
    std::string file = (folder_ / "missing-folder" / "screen.png").string();
    EXPECT_THROW(screen.writePng(file), std::runtime_error);
    EXPECT_FALSE(fs::exists(folder_ / "missing-folder"));
}

// A red view somewhere in a window: the point `inside` is red, `outside` is not.
struct Placement {
    const char* name;
    Json children;
    std::array<double, 2> inside;
    std::array<double, 2> outside;
};

TEST_F(RenderPictureTest, ColouredViewAppearsAtItsFrame) {
    // The child's frame is relative to its parent, so red covers 110 to 140 across and 220 to 250
    // down. The outside point (105, 215) lies in the parent but not in the child.
    Json nested = box({100, 200, 100, 100}, nullptr);
    nested["children"].push_back(box({10, 20, 30, 30}, red));
    // The centre (120, 220) stays put while the sides double to 80, so red spans 80 to 160 across
    // and 180 to 260 down.
    Json scaled = box({100, 200, 40, 40}, red, {{"transform", {2, 0, 0, 2, 0, 0}}});
    Json scrolled = box({0, 300, 320, 60}, nullptr,
                        {{"contentOffset", {300, 0}}, {"clips", true}, {"class", "UIScrollView"}});
    // The content offset is subtracted: 315 - 300 puts the left edge at 15 and the right edge at
    // 60, so x = 20 is red and x = 70 is not.
    scrolled["children"].push_back(box({315, 10, 45, 45}, red)); // the second page's first toggle
    Json clipped = box({100, 200, 50, 50}, nullptr, {{"clips", true}});
    // Larger than its parent, which ends at (150, 250): five points inside that corner are red,
    // five beyond are cut off.
    clipped["children"].push_back(box({0, 0, 200, 200}, red));
    // The top left corner's arc is centred on (120, 220) with radius 20. The point (101, 201) is
    // about 27 away from it, so outside the arc though inside the frame.
    Json rounded = box({100, 200, 100, 100}, red, {{"cornerRadius", 20}});
    // A quarter turn about (150, 210) makes the 100 by 20 bar stand upright, from 140 to 160
    // across and 160 to 260 down. The outside point (105, 210) would be red if the turn were
    // ignored.
    Json turned = box({100, 200, 100, 20}, red, {{"transform", {0, 1, -1, 0, 0, 0}}});
    const Placement placements[] = {
        {"plain", {box({50, 100, 80, 40}, red)}, {55, 105}, {135, 105}},
        {"in a parent", {nested}, {115, 225}, {105, 215}},
        {"scaled about its centre", {scaled}, {85, 185}, {75, 175}},
        {"turned a quarter", {turned}, {150, 170}, {105, 210}},
        {"scrolled to its page", {scrolled}, {20, 320}, {70, 320}},
        {"clipped by its parent", {clipped}, {145, 245}, {155, 255}},
        {"with rounded corners", {rounded}, {150, 202}, {101, 201}},
    };
    for (const Placement& placement : placements) {
        sim::ScreenState screen;
        screen.windows = {window(placement.children)};
        picture(screen);
        EXPECT_TRUE(isRed(at(placement.inside[0], placement.inside[1]))) << placement.name;
        EXPECT_FALSE(isRed(at(placement.outside[0], placement.outside[1]))) << placement.name;
    }
}

TEST_F(RenderPictureTest, HiddenOrTransparentViewIsNotDrawn) {
    // The child is visible in its own right, so the case passes if hiding a parent also hides what
    // it holds.
    Json hiddenParent = box({50, 100, 100, 100}, nullptr, {{"hidden", true}});
    hiddenParent["children"].push_back(box({0, 0, 100, 100}, red));
    Json transparentWindow = window({box({50, 100, 100, 100}, red)});
    transparentWindow["alpha"] = 0;
    // The last case has a matrix of zeros, which has no inverse; cairo puts a context into an
    // error state when given one, which would spoil later drawing too.
    const std::pair<const char*, Json> cases[] = {
        {"hidden", window({box({50, 100, 100, 100}, red, {{"hidden", true}})})},
        {"alpha 0", window({box({50, 100, 100, 100}, red, {{"alpha", 0}})})},
        {"clear background", window({box({50, 100, 100, 100}, {1, 0, 0, 0})})},
        {"in a hidden parent", window({hiddenParent})},
        {"in a transparent window", transparentWindow},
        {"flattened to nothing",
         window({box({50, 100, 100, 100}, red, {{"transform", {0, 0, 0, 0, 0, 0}}})})},
    };
    // A screen with no windows gives the colour that must show through at the sampled point. The
    // comparison is exact, so even a faint trace of red fails.
    sim::ScreenState bare;
    picture(bare);
    Pixel home = at(100, 150);
    for (const auto& [name, windowNode] : cases) {
        sim::ScreenState screen;
        screen.windows = {windowNode};
        picture(screen);
        Pixel pixel = at(100, 150);
        EXPECT_EQ(std::tie(pixel.red, pixel.green, pixel.blue),
                  std::tie(home.red, home.green, home.blue))
            << name;
    }
}

TEST_F(RenderPictureTest, AlphaBlendsTheViewWithWhatIsBehind) {
    // An opaque black floor hides the home screen, which makes the blend predictable: half of
    // white over black is 127.5, read as 128 within 2.
    Json black = box({0, 0, 320, 568}, {0, 0, 0, 1});
    black["children"].push_back(box({50, 100, 100, 100}, {1, 1, 1, 1}, {{"alpha", 0.5}}));
    sim::ScreenState screen;
    screen.windows = {window({black})};
    picture(screen);
    EXPECT_NEAR(at(100, 150).red, 128, 2);
    EXPECT_EQ(at(10, 300).red, 0);
}

// A view that draws only its background at an alpha is laid without a group when it covers whole
// pixels: the pixels must be those its group gives (the view with a child that draws nothing),
// over the home screen's many colours, for every colour and alpha; off pixel edges, turned, or
// under a rounded clip, the group is kept, and the pixels again agree.
TEST_F(RenderPictureTest, ABackgroundAtAnAlphaIsLaidAsItsGroupWouldLayIt) {
    // Some colours are translucent themselves, so their own alpha has to combine with the view's.
    const Json colours[] = {
        {0, 0, 0, 1}, {1, 1, 1, 1}, {0.3, 0.6, 0.9, 1}, {0.75, 0.75, 0.75, 0.5}, {1, 0, 0, 0.2}};
    // In order: whole pixels with the view running past the holder and the screen, an edge off the
    // pixel grid (10.25 + 5 points is pixel 30.5 at scale 2), and a turn by about 37 degrees.
    const Json placings[] = {
        {{"frame", {-30, -20, 120, 80}}},
        {{"frame", {10.25, 4, 20, 20}}},
        {{"frame", {10, 4, 20, 20}}, {"transform", {0.8, 0.6, -0.6, 0.8, 0, 0}}},
    };
    auto pixels = [&](Json view, bool roundedClip) {
        // The holder clips only in the rounded case. Without the clip the view may spill out of
        // it, and the first placing then also meets the screen's edge.
        Json holder = box({5, 5, 50, 30}, nullptr, {{"clips", roundedClip}});
        if (roundedClip) holder["cornerRadius"] = 6;
        holder["children"].push_back(std::move(view));
        sim::ScreenState screen;
        screen.width = 60;
        screen.height = 40;
        screen.windows = {window({holder}, 60, 40)};
        return picture(screen).argbPixels();
    };
    for (const Json& colour : colours)
        for (const Json& placing : placings)
            for (bool roundedClip : {false, true})
                for (int step = 3; step < 255; step += 7) {
                    std::array<double, 4> frame = placing.at("frame").get<std::array<double, 4>>();
                    Json view = box(frame, colour, {{"alpha", step / 255.0}});
                    if (placing.contains("transform")) view["transform"] = placing.at("transform");
                    Json grouped = view;
                    // The hidden child adds no pixels, but having a child rules out the shortcut,
                    // so this picture is the reference for the other.
                    grouped["children"].push_back(box({0, 0, 1, 1}, red, {{"hidden", true}}));
                    EXPECT_TRUE(pixels(view, roundedClip) == pixels(grouped, roundedClip))
                        << colour << " " << placing << " alpha " << step << "/255"
                        << (roundedClip ? " under a rounded clip" : "");
                }
}

// The status bar's battery outline, white, at the bar's right end: a window under the bar's level
// passes beneath it, one above covers it.
TEST_F(RenderPictureTest, StatusBarLiesBetweenWindowsByLevel) {
    // The boundary is 1000: a window at exactly that level covers the bar, one at 999 does not.
    for (auto [level, covered] : {std::pair{0.0, false}, std::pair{999.0, false},
                                  std::pair{1000.0, true}, std::pair{1100.0, true}}) {
        Json cover = window({box({0, 0, 320, 568}, red)});
        cover["level"] = level;
        sim::ScreenState screen;
        screen.windows = {cover};
        picture(screen);
        EXPECT_EQ(isRed(at(296, 10)), covered) << level;
    }
}

// The battery's fill: yellow in Low Power Mode whatever the level or charger, else green while
// charging, red at 20 % and below, white above.
TEST_F(RenderPictureTest, StatusBarBatteryTakesTheColourOfItsState) {
    struct Case {
        int level;
        bool charging, lowPower;
        std::array<int, 3> colour;
    };
    // The 20 % rows repeat one level under different states to show which state wins, and also pin
    // that 20 itself counts as low. The last row has charging and low power together, where low
    // power wins.
    const Case cases[] = {
        {80, false, false, {255, 255, 255}}, {20, false, false, {255, 59, 48}},
        {20, true, false, {77, 217, 99}},    {20, false, true, {255, 204, 0}},
        {80, true, true, {255, 204, 0}},
    };
    for (const Case& c : cases) {
        sim::ScreenState screen;
        screen.statusBar = {"9:41 AM", c.level, c.charging, c.lowPower};
        picture(screen);
        // This point lies near the left end of the battery, inside the fill even at 20 %.
        Pixel fill = at(290, 11.5);
        std::array<int, 3> found = {fill.red, fill.green, fill.blue};
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(found[i], c.colour[i], 2)
                << c.level << " " << c.charging << " " << c.lowPower << " channel " << i;
    }
}

TEST_F(RenderPictureTest, LaterWindowsCoverEarlierOnes) {
    sim::ScreenState screen;
    // Both windows have the same level, so their order in the list decides. The second spans 50 to
    // 100 across, so x = 60 is in both and x = 140 in the first alone.
    screen.windows = {window({box({50, 100, 100, 100}, red)}),
                      window({box({50, 100, 50, 100}, {0, 0, 1, 1})})};
    picture(screen);
    EXPECT_EQ(at(60, 150).blue, 255);
    EXPECT_TRUE(isRed(at(140, 150)));
}

// Text on a white card, so ink can be counted.
Json label(const std::string& text, Json bold, double size = 14) {
    // fontBold is off, so bold glyphs can come only from the ranges in bold, given as pairs of
    // start and length. Placed in a card whose top is at 90, the label covers 100 to 130 down.
    return box({10, 10, 300, 30}, nullptr,
               {{"class", "UILabel"},
                {"text", text},
                {"bold", std::move(bold)},
                {"fontSize", size},
                {"fontBold", false},
                {"textColor", {0, 0, 0, 1}},
                {"lines", 1}});
}

TEST_F(RenderPictureTest, BoldRangeSetsMoreInkThanRegularText) {
    const std::string caption = "Current Capacity: 523 mAh";
    // Draws the same caption with other ranges and counts its ink, so two results differ by weight
    // alone. The white card keeps the dark parts of the home screen out of the count.
    auto inkOf = [&](Json bold) {
        Json card = box({0, 90, 320, 50}, {1, 1, 1, 1});
        card["children"].push_back(label(caption, std::move(bold)));
        sim::ScreenState screen;
        screen.windows = {window({card})};
        picture(screen);
        return inkIn(10, 100, 300, 30);
    };
    int regular = inkOf(Json::array());
    // The first 17 characters are "Current Capacity:".
    int captionBold = inkOf({{0, 17}});
    // A range longer than the text is cut at its end, not dropped, so the number turns bold too
    // and the ink grows again.
    int pastTheEnd = inkOf({{0, 1000}});
    EXPECT_GT(regular, 0);
    EXPECT_GT(captionBold, regular);
    EXPECT_GT(pastTheEnd, captionBold);
    // In turn: a negative length, a negative start, an empty range, and a start that is not a
    // number. They must be ignored without an exception.
    EXPECT_EQ(inkOf({{5, -3}, {-2, 4}, {3, 0}, {"a", 2}}), regular); // ranges that mark nothing
}

// A short text in a 300-point label: which third of the label holds its ink.
TEST_F(RenderPictureTest, TextSitsWhereItsAlignmentPutsIt) {
    // Alignment value and expected third, counted from the left. 4 lands on the left like 0, and
    // the word "center" is accepted as well as the number 1.
    const std::pair<Json, int> cases[] = {{0, 0}, {4, 0}, {1, 1}, {2, 2}, {"center", 1}};
    for (const auto& [alignment, third] : cases) {
        Json card = box({0, 90, 320, 50}, {1, 1, 1, 1});
        Json text = label("Cycles: 120", Json::array());
        text["alignment"] = alignment;
        card["children"].push_back(text);
        sim::ScreenState screen;
        screen.windows = {window({card})};
        picture(screen);
        // Checks the two other thirds for no ink as well, so text that is stretched or drawn twice
        // fails.
        for (int part = 0; part < 3; ++part)
            EXPECT_EQ(inkIn(10 + 100 * part, 100, 100, 30) > 0, part == third)
                << alignment << " third " << part;
    }
}

TEST_F(RenderPictureTest, TemplateImageTakesItsTint) {
    // Black, so the green expected below can come only from the tint; the image gives just its
    // shape.
    writeSquare("/Library/Application Support/Orlet/bolt.png", 0, 0, 0);

    auto imageView = [](bool isTemplate, Json tint) {
        return box({100, 100, 20, 20}, nullptr,
                   {{"class", "UIImageView"},
                    {"image", "/Library/Application Support/Orlet/bolt.png"},
                    {"template", isTemplate},
                    {"tint", std::move(tint)}});
    };
    sim::ScreenState screen;
    screen.windows = {window({imageView(true, {0, 1, 0, 1})})};
    picture(screen);
    Pixel tinted = at(110, 110);
    EXPECT_EQ(std::tie(tinted.red, tinted.green, tinted.blue), std::make_tuple(0, 255, 0));

    // The tint is still given, but a plain image keeps its own colours.
    screen.windows = {window({imageView(false, {0, 1, 0, 1})})};
    picture(screen);
    Pixel plain = at(110, 110);
    EXPECT_EQ(std::tie(plain.red, plain.green, plain.blue), std::make_tuple(0, 0, 0));

    // With no file to take a shape from, the tint must not be painted as a solid square in the
    // view's place.
    Json missing = imageView(true, {0, 1, 0, 1});
    missing["image"] = "/Library/Application Support/Orlet/none.png";
    screen.windows = {window({missing})};
    picture(screen);
    EXPECT_NE(at(110, 110).green, 255);
}

// "i.png" red, "i@2x.png" green, "i@3x.png" blue: the screen shows the sharpest it has pixels for.
TEST_F(RenderPictureTest, ImageIsDrawnFromItsSharpestSibling) {
    // The sides are 20, 40 and 60 pixels, which is 20 points at each scale. The view names only
    // "/i.png", and the colour tells which sibling was chosen.
    writeSquare("/i.png", 1, 0, 0, 20);
    writeSquare("/i@2x.png", 0, 1, 0, 40);
    writeSquare("/i@3x.png", 0, 0, 1, 60);
    const std::pair<double, std::tuple<int, int, int>> cases[] = {
        {1, {255, 0, 0}}, {2, {0, 255, 0}}, {3, {0, 0, 255}}};
    for (const auto& [scale, colour] : cases) {
        sim::ScreenState screen;
        screen.scale = scale;
        screen.windows = {window(
            {box({100, 100, 20, 20}, nullptr, {{"class", "UIImageView"}, {"image", "/i.png"}})})};
        picture(screen);
        Pixel pixel = at(110, 110);
        EXPECT_EQ(std::tie(pixel.red, pixel.green, pixel.blue), colour) << scale;
    }
}

// A bundle whose switch "x" is red when on and blue when off, and whose default glyph is green.
TEST_F(RenderPictureTest, ToggleShowsItsBundlesGlyphForItsState) {
    writeSquare("/T.bundle/x-on.png", 1, 0, 0);
    writeSquare("/T.bundle/x-off.png", 0, 0, 1);
    writeSquare("/T.bundle/other.png", 0, 1, 0);
    // Written after the squares, which create the bundle's folder; an ofstream would not. The
    // stream is a temporary, so it is flushed and closed at the end of this statement, before a
    // picture reads the file.
    std::ofstream(folder_ / "T.bundle" / "Info.plist")
        << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
        << "<key>Glyphs</key><dict><key>x</key><dict><key>on</key><string>x-on.png</string>"
        << "<key>off</key><string>x-off.png</string></dict></dict>"
        << "<key>DefaultGlyph</key><dict><key>on</key><string>other.png</string>"
        << "<key>off</key><string>other.png</string></dict></dict></plist>";
    struct Case {
        const char* identifier;
        bool on;
        std::tuple<int, int, int> colour;
    };
    // "y" has no entry under Glyphs, so it falls back to the default glyph.
    for (Case c : {Case{"x", true, {255, 0, 0}}, Case{"x", false, {0, 0, 255}},
                   Case{"y", true, {0, 255, 0}}}) {
        Json toggle = box({100, 100, 45, 45}, nullptr,
                          {{"class", "FSSwitchButton"},
                           {"switch", c.identifier},
                           {"bundle", "/T.bundle"},
                           {"on", c.on}});
        sim::ScreenState screen;
        screen.windows = {window({toggle})};
        picture(screen);
        Pixel pixel = at(122, 122);
        EXPECT_EQ(std::tie(pixel.red, pixel.green, pixel.blue), c.colour)
            << c.identifier << " " << c.on;
    }
}

// A slider 240 points wide whose 14-point thumb travels 212 points: white at the value's place.
TEST_F(RenderPictureTest, SliderThumbSitsAtItsValue) {
    // The thumb's centre runs from 44 to 256. 0.495 is half of the maximum 0.99, so it sits at 44
    // + 106 = 150. 5.0 is past the maximum and is held at the right end.
    for (auto [value, thumbX] : {std::pair{0.0, 44.0}, std::pair{0.495, 150.0},
                                 std::pair{0.99, 256.0}, std::pair{5.0, 256.0}}) {
        // A black card and a grey track leave the thumb as the white thing at the sampled height.
        Json card = box({0, 0, 320, 568}, {0, 0, 0, 1});
        card["children"].push_back(box({30, 105, 240, 40}, nullptr,
                                       {{"class", "UISlider"},
                                        {"value", value},
                                        {"minimum", 0},
                                        {"maximum", 0.99},
                                        {"tint", {0.5, 0.5, 0.5, 1}}}));
        sim::ScreenState screen;
        screen.windows = {window({card})};
        picture(screen);
        EXPECT_EQ(at(thumbX, 120).red, 255) << value;
        // The other two stops must not be white. The exact comparison of doubles works because
        // both lists use the same literals.
        for (double elsewhere : {44.0, 150.0, 256.0})
            if (elsewhere != thumbX) {
                EXPECT_LT(at(elsewhere, 120).red, 255) << value;
            }
    }
}

TEST_F(RenderPictureTest, BackdropBlursAndVeilsWhatIsBehind) {
    // Black and white halves behind a light backdrop: the blur mixes them at the seam, the veil
    // lightens the black side.
    Json stripes = box({0, 0, 320, 568}, {0, 0, 0, 1});
    // The seam is at 160, and the backdrop reaches from 60 to 260, so it covers some of both
    // halves.
    stripes["children"].push_back(box({160, 0, 160, 568}, {1, 1, 1, 1}));
    Json backdrop =
        box({60, 200, 200, 100}, nullptr, {{"class", "_UIBackdropView"}, {"style", 2010}});
    sim::ScreenState screen;
    // The backdrop sits in a later window of its own, so what it blurs includes windows drawn
    // before it, not just views of its own window.
    screen.windows = {window({stripes}), window({backdrop})};
    picture(screen);
    EXPECT_GT(at(70, 250).red, 150);              // veiled black
    EXPECT_LT(at(70, 250).red, at(250, 250).red); // still darker than the white side
    EXPECT_EQ(at(30, 250).red, 0);                // outside the backdrop nothing changed

    // Nothing but the style changes, so the darker result comes from the veil.
    backdrop["style"] = 2030;
    screen.windows = {window({stripes}), window({backdrop})};
    picture(screen);
    EXPECT_LT(at(250, 250).red, 128); // the dark veil darkens the white side
}

// A process keeps the surface and the background of the last screen it pictured for the next
// picture: what came before must never show, whatever its size, turn, apps or content.
TEST_F(RenderPictureTest, PictureIsTheSameWhateverWasPicturedBefore) {
    Json dimmed = box({0, 0, 320, 568}, {0, 0, 0, 1}, {{"alpha", 0.4}});
    Json backdrop =
        box({40, 150, 240, 200}, nullptr, {{"class", "_UIBackdropView"}, {"style", 2010}});
    // The base for the variants below. It has dimming, a backdrop and a coloured view, so
    // leftovers from an earlier picture could show directly or through a blend.
    sim::ScreenState home;
    home.statusBar = {"9:41 AM", 20, false};
    home.homeScreen = {{"Messages", "Calendar", "Photos", "Camera", "Weather"}, {"Phone", "Mail"}};
    home.windows = {window({dimmed}), window({backdrop, box({60, 180, 50, 50}, red)})};
    // Each variant is a copy of home changed in one respect, except the locked one, which also
    // drops the windows.
    sim::ScreenState locked = home;
    locked.lockScreen = {true, "9:41", "Monday, January 9"};
    locked.windows = Json::array();
    sim::ScreenState otherApps = home;
    otherApps.homeScreen.apps.pop_back();
    otherApps.homeScreen.dock = {"Safari"};
    sim::ScreenState larger = home;
    larger.width = 375;
    larger.height = 667;
    sim::ScreenState sharper = home;
    sharper.scale = 3;
    sim::ScreenState turned = home;
    turned.orientation = 3;
    sim::ScreenState upsideDown = home;
    upsideDown.orientation = 2;
    const std::pair<const char*, const sim::ScreenState*> screens[] = {
        {"home", &home},
        {"locked", &locked},
        {"other apps", &otherApps},
        {"larger", &larger},
        {"sharper", &sharper},
        {"turned", &turned},
        {"upside down", &upsideDown}};

    // PNG bytes of the first drawing of each screen, used as the reference for the 49 ordered
    // pairs that follow.
    std::map<std::string, std::string> first;
    for (const auto& [name, screen] : screens)
        first[name] = pngOf(picture(*screen));
    // Each after each other one, and after itself.
    for (const auto& [before, previous] : screens)
        for (const auto& [name, screen] : screens) {
            // Drawn only for what it leaves behind in the process; its pixels are not looked at.
            picture(*previous);
            EXPECT_EQ(pngOf(picture(*screen)), first[name]) << name << " after " << before;
        }
    // Guards the loop above: if a variant looked just like home, a leftover of one in the other
    // would go unnoticed.
    for (const auto& [name, screen] : screens)
        if (screen != &home) {
            EXPECT_NE(first[name], first["home"]) << name;
        }

    // The lock screen, pictured right after the home screen of its size, shows none of its app
    // icons (the first, Messages, is green).
    auto greenIcon = [this] {
        Pixel pixel = at(46, 58);
        return pixel.green > 200 && pixel.red < 150;
    };
    // The windows are removed because their dimming would darken the icon and upset the colour
    // test.
    sim::ScreenState bare = home;
    bare.windows = Json::array();
    picture(bare);
    EXPECT_TRUE(greenIcon()) << "the home screen";
    // Must come straight after the bare home screen, with no other picture between, or the kept
    // background would no longer be the one with icons. The first check proves the sampled point
    // does hit an icon.
    picture(locked);
    EXPECT_FALSE(greenIcon()) << "the lock screen";
}

TEST_F(RenderPictureTest, PicturesDrawnAtOnceInThreadsAreWhole) {
    sim::ScreenState screen;
    screen.windows = {window({box({50, 100, 80, 40}, red, {{"alpha", 0.5}})})};
    // Drawn before the threads start, so it is the undisturbed reference.
    std::string alone = pngOf(picture(screen));
    constexpr int threads = 4;
    // One slot per thread, sized beforehand, so the threads write without a lock. An empty slot
    // means no difference was found.
    std::vector<std::string> drawn(threads);
    std::vector<std::thread> painters;
    // t is captured by value because the loop goes on changing it while threads run; the rest is
    // shared by reference and must outlive the joins.
    for (int t = 0; t < threads; ++t)
        painters.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                // Each round changes its own copy; screen is read by all threads and has to stay
                // as it is.
                sim::ScreenState own = screen;
                // Every other thread's rounds change the size, so the kept surfaces change hands.
                if (t % 2 == 1 && round == 1) own.width = 375;
                // A local picture, not the fixture's picture(), which would replace the shared
                // picture_ under the other threads.
                sim::ScreenPicture picture(own);
                fs::path file = folder_ / ("thread-" + std::to_string(t) + ".png");
                picture.writePng(file.string());
                // A round at the other width is there to disturb the kept surfaces and has no
                // reference to be compared with.
                if (own.width != screen.width) continue;
                if (fileText(file) != alone)
                    drawn[t] = "round " + std::to_string(round) + " differs";
            }
            fs::remove(folder_ / ("thread-" + std::to_string(t) + ".png"));
        });
    // All threads must have ended before drawn is read, and a thread still joinable when destroyed
    // would terminate the process.
    for (std::thread& painter : painters)
        painter.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(drawn[t], "") << "thread " << t;
}

} // namespace
