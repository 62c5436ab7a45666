// A finger on the device: touches by point reach what the screen shows, `show hit` names what a
// finger at a point touches, and every control a person sees on every profile lies where a finger
// can reach it.

#include "sim/errors.h"
#include "sim/ipc/profiles.h"
#include "testing/device_script.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Fixture for the tests on a single device. run() drives the device by script lines and answer()
// returns what a query shows.
class TouchScript : public DeviceScript {
protected:
    json system() { return answer("system"); }

    // An iPhone 7 on iOS 10 with Orlet's long look open over its low-battery banner.
    void longLookOpen() {
        // The order matters: the phone model and the banner mode are set before boot, the battery
        // falls to 20 only once the phone runs, and the wait gives the banner time to show before
        // it is opened. The fixed points in the tests below hold for this model's layout only.
        run({"device model=iPhone9,1", "prefs bannerMode=1", "boot", "battery level=20", "wait 0.5",
             "longlook"});
    }
};

TEST_F(TouchScript, AFingerOnTheLongLookTurnsBluetoothOffAndSlidesTheBrightness) {
    longLookOpen();
    // Stops the test here if the switch is not on to begin with, since the tap would then prove
    // nothing.
    ASSERT_EQ(system().at("switches").at("com.a3tweaks.switch.bluetooth"), true);
    run({"tap 202,276"});
    EXPECT_EQ(system().at("switches").at("com.a3tweaks.switch.bluetooth"), false);

    double before = system().at("brightness").get<double>();
    // Three points on one row, y 233, so the finger moves along the slider without leaving it.
    run({"drag 60,233 150,233 250,233"});
    double after = system().at("brightness").get<double>();
    EXPECT_NE(after, before);
    EXPECT_GT(after, 0.7) << "the finger let go near the slider's right end";
}

TEST_F(TouchScript, ShowHitNamesWhatAFingerTouches) {
    longLookOpen();
    // The whole answer is compared, so a new or missing key fails too. The view is named by its
    // path of views below the window, joined by slashes.
    EXPECT_EQ(answer("hit 202,276"),
              (json{{"process", "com.apple.springboard"},
                    {"window", "longLookWindow"},
                    {"view", "longLook/contentView/actionsPlatter/actionRow2/containerView/"
                             "togglesView/com.a3tweaks.switch.bluetooth"},
                    {"class", "FSSwitchButton"},
                    {"id", "com.a3tweaks.switch.bluetooth"}}));
    EXPECT_EQ(answer("hit 60,233").at("id"), "brightnessSlider");
}

TEST_F(TouchScript, ShowHitIsNullWhereNoWindowIs) {
    // Just booted, with no alert or banner raised, the device has no window at this point, and the
    // answer is a JSON null rather than an error.
    run({"boot"});
    EXPECT_EQ(answer("hit 160,300"), nullptr);
}

TEST_F(TouchScript, ADragOfOnePointIsATap) {
    longLookOpen();
    // The same point as in the tap test above, given as a drag with nowhere to go: the switch must
    // still turn.
    run({"drag 202,276"});
    EXPECT_EQ(system().at("switches").at("com.a3tweaks.switch.bluetooth"), false);
}

TEST_F(TouchScript, PointsOffTheScreenAndOverlongDragsAreBadLines) {
    run({"boot"});
    std::string many = "drag";
    // The bound is inclusive, so this makes 10001 points, one over the limit. Their y runs from 10
    // to 509, inside the 568 points of the screen, which leaves the count as the only thing wrong
    // with the line.
    for (int i = 0; i <= 10000; ++i)
        many += " 10," + std::to_string(10 + i % 500);
    struct Case {
        std::string line;
        std::string message;
    };
    // A point is checked wherever it stands in a line: alone, negative, as the last one of a drag
    // or in a query. In the drag only the second point is outside, and the message names that one.
    const std::vector<Case> cases = {
        {"tap 321,10", "321,10 is outside the screen, which is 320 x 568 points"},
        {"tap -1,10", "-1,10 is outside the screen, which is 320 x 568 points"},
        {"drag 10,10 10,600", "10,600 is outside the screen, which is 320 x 568 points"},
        {"show hit 10,569", "10,569 is outside the screen, which is 320 x 568 points"},
        {many, "a drag goes through at most 10000 points, found 10001"},
    };
    for (const Case& row : cases) {
        try {
            // A line beginning with "show " is a query and goes to sim::query; the others are
            // commands and go through run().
            if (row.line.rfind("show ", 0) == 0)
                sim::query(device, row.line);
            else
                run({row.line});
            // Reached only when nothing was thrown. The line is cut to 40 characters so that the
            // drag of 10001 points does not flood the report.
            ADD_FAILURE() << row.line.substr(0, 40) << " ran";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(TouchScript, DragsOnTheBannerAndFromTheTopEdgeAreThePhonesGestures) {
    // The three drags work on one banner in turn, so their order matters: 20 points down leaves it
    // as it was, 90 points down pulls it open, and 35 points up sends it away together with its
    // panel.
    run({"prefs bannerMode=1", "boot", "battery level=20", "wait 0.5", "drag 160,30 160,50"});
    EXPECT_EQ(answer("banner").at("pulledDown"), false) << "20 points is short of a pull";
    run({"drag 160,30 160,120"});
    EXPECT_EQ(answer("banner").at("pulledDown"), true);
    EXPECT_EQ(answer("panel").at("controller"), "OrletBannerViewController");
    run({"drag 160,40 160,5"});
    EXPECT_EQ(answer("banner").at("kind"), "none");
    EXPECT_EQ(answer("panel"), nullptr);
}

TEST_F(TouchScript, ADragDownOnAnIOS10BannerExpandsItsLongLook) {
    // The gesture that pulls the banner down on the default phone, here 120 points long, opens the
    // long look on this one.
    run({"device model=iPhone9,1", "prefs bannerMode=1", "boot", "battery level=20", "wait 0.5",
         "drag 180,30 180,150"});
    EXPECT_EQ(answer("longlook").at("open"), true);
    EXPECT_EQ(answer("longlook").at("section"), "com.apple.Preferences");
}

// Rectangles in one view's coordinates, (x, y, width, height).
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    // The part two boxes share. Boxes that lie apart give a negative size, which empty() counts as
    // empty: x 0 to 10 against x 20 to 30 gives left 20, right 10 and width -10. Further meets
    // cannot make such a box wide again.
    Box meet(const Box& other) const {
        double left = std::max(x, other.x), top = std::max(y, other.y);
        double right = std::min(x + width, other.x + other.width);
        double bottom = std::min(y + height, other.y + other.height);
        return {left, top, right - left, bottom - top};
    }
    Box moved(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
};

// Expects the four numbers in the order x, y, width, height.
Box boxOf(const json& rect) {
    return {rect[0].get<double>(), rect[1].get<double>(), rect[2].get<double>(),
            rect[3].get<double>()};
}

// Walks a view tree carrying, in each view's own coordinates, where a finger reaches (inside the
// bounds of every ancestor) and what shows (inside the bounds of every clipping ancestor). A
// control that shows yet lies wholly outside an ancestor's bounds is one a finger cannot touch.
void walk(const json& node, Box reach, Box shown, const std::string& where,
          std::vector<std::string>& faults) {
    // Returns before the children are looked at, so a hidden or all but transparent view takes its
    // whole subtree out of the check.
    if (node.at("hidden").get<bool>() || node.at("alpha").get<double>() < 0.01) return;
    Box bounds = boxOf(node.at("bounds"));
    // Each view narrows the reach, but only a clipping one narrows what shows. The gap between the
    // two boxes is where a control can be seen and not touched.
    reach = reach.meet(bounds);
    if (node.at("clips").get<bool>()) shown = shown.meet(bounds);
    std::string name = node.at("id").is_null() ? node.at("class").get<std::string>()
                                               : node.at("id").get<std::string>();
    bool control = node.contains("actions") || !node.at("gestures").empty();
    // A control that is reachable in part passes; only one with no reachable point at all is a
    // fault. The walk goes on below it either way.
    if (control && !shown.meet(bounds).empty() && reach.empty())
        faults.push_back(where + "/" + name);
    for (const json& child : node.at("children")) {
        Box frame = boxOf(child.at("frame"));
        Box childBounds = boxOf(child.at("bounds"));
        // A child's frame is in its parent's coordinates and its bounds are in its own, so the
        // shift is the bounds' origin less the frame's. With a frame at (20, 30) and bounds
        // starting at (0, 100), the parent's point (25, 40) becomes (5, 110).
        double dx = childBounds.x - frame.x, dy = childBounds.y - frame.y;
        walk(child, reach.moved(dx, dy), shown.moved(dx, dy), where + "/" + name, faults);
    }
}

// Walks the windows of each process the device shows and gathers the faults as paths that begin
// with the process's bundle.
std::vector<std::string> unreachableControls(sim::Device& device) {
    std::vector<std::string> faults;
    json processes = sim::query(device, "show processes").at("processes");
    for (const json& process : processes) {
        std::string bundle = process.at("bundle").get<std::string>();
        json windows = sim::query(device, "show windows in=" + bundle).at("windows");
        for (const json& window : windows) {
            Box screen = boxOf(window.at("bounds"));
            walk(window, screen, screen, bundle, faults);
        }
    }
    return faults;
}

class EveryProfile : public DeviceScript, public ::testing::WithParamInterface<std::string> {
protected:
    // Compares with an empty list instead of testing for emptiness, so that a failure prints the
    // path of each control out of reach.
    void expectReachable(const std::string& state) {
        EXPECT_EQ(unreachableControls(device), std::vector<std::string>{})
            << GetParam() << ", " << state;
    }
};

TEST_P(EveryProfile, EveryControlAPersonSeesIsWhereAFingerReachesIt) {
    // True for a version that begins with "10". It picks the long look over the pulled-down banner
    // in the later steps.
    bool ten = sim::findProfile(GetParam())->systemVersion.rfind("10", 0) == 0;
    // One device goes through the states in turn, each built on the one before, so a step cannot
    // be moved or dropped without changing what the later checks look at.
    run({"device profile=" + GetParam(), "boot", "battery level=20", "wait 1"});
    expectReachable("the alert");
    run({"pan swiper 150,285 150,330", "wait 1"});
    expectReachable("the alert's details");
    run({"tap 5,5", "wait 1", "prefs bannerMode=1", "post darwin com.brennix.OrletPrefs.Changed",
         "activator", "wait 0.5"});
    expectReachable("the banner");
    run({ten ? "longlook" : "pulldown", "wait 0.5"});
    expectReachable(ten ? "the long look" : "the pulled-down banner");
    run({ten ? "close" : "dismiss", "wait 0.5", "settings", "wait 0.5"});
    expectReachable("Settings");
}

std::vector<std::string> profileNames() {
    std::vector<std::string> names;
    for (const sim::NamedProfile& named : sim::namedProfiles())
        names.push_back(named.name);
    return names;
}

// The profile's name becomes the test's name, and GoogleTest takes only letters, digits and
// underscores there, with no name used twice.
INSTANTIATE_TEST_SUITE_P(Profiles, EveryProfile, ::testing::ValuesIn(profileNames()),
                         [](const auto& info) { return info.param; });

} // namespace
