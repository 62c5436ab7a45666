// Orlet's bulletin banner through the device: showBanner's four endings against what SpringBoard's
// banner controller holds, the delayed publication, the bulletin's identity on iOS 9 and 10, the
// fully-charged notice, the Dismiss command, and the banner's pictures.

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/script/script_commands.h"
#include "testing/device_script.h"
#include "testing/picture_pixels.h"

#include <array>
#include <cairo.h>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <regex>
#include <set>

namespace {

using Json = nlohmann::json;

// Offers the two views that the tests below set against each other: the bulletins published so far
// and what the banner controller holds now. Most tests choose a banner mode, boot, raise alerts
// and move simulated time with wait lines, so that each view is read at an exact moment. Several
// derive a parameterised fixture from it to run one script over a table of cases.
class BulletinScript : public DeviceScript {
protected:
    // A bulletin stays in this list after its banner has left the screen, so the size counts
    // publications, not visible banners.
    Json bulletins() { return answer("bulletins"); }
    // Holds the kind on screen, the bulletin's index in bulletins() or null, the dismissals asked
    // for so far, and whether the banner is pulled down.
    Json banner() { return answer("banner"); }
};

// A row of what is on screen and what must follow. publishedLater is a total, not an addition:
// with nothing on screen both counts are 1, for the same bulletin.
struct Ending {
    const char* held;           // what the banner controller holds when the alert comes
    std::size_t publishedNow;   // bulletins right after the alert
    std::size_t dismissals;     // dismissals asked for
    std::size_t publishedLater; // bulletins 0.3 s later
};

class ShowBannerEnding : public BulletinScript, public ::testing::WithParamInterface<Ending> {};

TEST_P(ShowBannerEnding, FollowsWhatIsOnScreen) {
    const Ending& ending = GetParam();
    // The held word goes straight into the script; "banner none" leaves the controller empty.
    run({"prefs bannerMode=1", "boot", std::string("banner ") + ending.held, "activator"});
    EXPECT_EQ(bulletins().size(), ending.publishedNow);
    Json dismissals = banner().at("dismissals");
    // Has to stop the test on a mismatch, because the first element is read next.
    ASSERT_EQ(dismissals.size(), ending.dismissals);
    if (ending.dismissals) {
        // No wait has run since boot, so the dismissal is stamped 0.0: it is asked for in the same
        // moment as the alert.
        EXPECT_EQ(dismissals[0], (Json{{"animated", true}, {"reason", 9999}, {"at", 0.0}}));
    }
    // Stops one nanosecond short of 0.3 s, and the next wait adds that nanosecond. Together they
    // pin the delay from both sides.
    run({"wait 0.299999999"});
    EXPECT_EQ(bulletins().size(), ending.publishedNow) << "nothing before 0.3 s";
    run({"wait 0.000000001"});
    ASSERT_EQ(bulletins().size(), ending.publishedLater);
    if (ending.publishedLater) {
        EXPECT_EQ(banner().at("kind"), "bulletin");
        EXPECT_EQ(banner().at("bulletin"), 0);
    }
    // Leaves time for a second, unwanted publication to show itself.
    run({"wait 2"});
    EXPECT_EQ(bulletins().size(), ending.publishedLater) << "and nothing after";
}

// With nothing on screen the bulletin is published at once. An app's or a modal banner is
// dismissed first and the bulletin follows 0.3 s later. A bulletin's banner is dismissed and
// nothing follows, so a second alert works as a switch-off.
INSTANTIATE_TEST_SUITE_P(Cases, ShowBannerEnding,
                         ::testing::Values(Ending{"none", 1, 0, 1}, Ending{"app", 0, 1, 1},
                                           Ending{"bulletin", 0, 1, 0}, Ending{"modal", 0, 1, 1}),
                         [](const auto& info) { return std::string(info.param.held); });

TEST_F(BulletinScript, ABannerOnItsWayOutLeavesNothingToDo) {
    // The first alert dismisses the app's banner; the second finds it leaving: a context
    // without a banner on screen.
    run({"prefs bannerMode=1", "boot", "banner app", "activator", "wait 0.1", "activator",
         "wait 1"});
    EXPECT_EQ(banner().at("dismissals").size(), 1u);
    EXPECT_EQ(bulletins().size(), 1u) << "only the first alert's bulletin";
}

TEST_F(BulletinScript, TheDelayedBulletinTellsTheTextsOfItsMoment) {
    // The alert at 20% dismisses the app's banner at 0 s and starts the delay. The level becomes
    // 30 at 0.1 s, and the publication comes at 0.1 + 0.2 = 0.3 s. The texts must be those of 30%,
    // so they are made when the bulletin is published and not when the alert arrives.
    run({"prefs bannerMode=1", "boot", "banner app", "battery level=20", "wait 0.1",
         "battery level=30", "activator", "wait 0.2"});
    Json published = bulletins();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].at("title"), "Partially Low Battery");
    EXPECT_EQ(published[0].at("message"), "30% of battery remaining");
    // The time may be a sum of steps, and 0.1 + 0.2 is not exactly 0.3 in binary, hence the
    // comparison with a small tolerance.
    EXPECT_DOUBLE_EQ(published[0].at("at").get<double>(), 0.3);
}

TEST_F(BulletinScript, DismissBeforeAnyBannerDoesNothingAndAfterOneTakesItAway) {
    run({"prefs bannerMode=1", "boot", "post darwin com.brennix.OrletPrefs.Dismiss"});
    // Comparing the whole answer also shows that the command left no entry in the dismissals.
    EXPECT_EQ(banner(), (Json{{"kind", "none"},
                              {"bulletin", nullptr},
                              {"dismissals", Json::array()},
                              {"pulledDown", false}}));
    run({"activator", "wait 1", "post darwin com.brennix.OrletPrefs.Dismiss"});
    EXPECT_EQ(banner().at("kind"), "bulletin") << "it leaves after its animation";
    run({"wait 0.25"});
    EXPECT_EQ(banner().at("kind"), "none");
    // The stamp is the time of asking, 1.0, and not the later moment at which the banner was gone.
    // The one entry also shows that the Dismiss before the banner was not recorded afterwards.
    EXPECT_EQ(banner().at("dismissals"),
              Json::array({{{"animated", true}, {"reason", 9999}, {"at", 1.0}}}));
}

TEST_F(BulletinScript, EveryBulletinHasThreeNewUUIDs) {
    run({"prefs bannerMode=1", "boot"});
    // Six seconds outlast the five of a banner. With a shorter wait the second alert would find a
    // bulletin on screen, dismiss it and publish nothing, and there would not be three.
    for (int i = 0; i < 3; ++i)
        run({"activator", "wait 6"}); // the banner goes by itself before the next alert
    Json published = bulletins();
    ASSERT_EQ(published.size(), 3u);
    // The form of a random, version 4 UUID in capitals: the third group starts with 4 and the
    // fourth with 8, 9, A or B.
    static const std::regex uuid(
        "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (const Json& bulletin : published)
        for (const char* key : {"bulletinID", "bulletinVersionID", "recordID"}) {
            std::string text = bulletin.at(key).get<std::string>();
            EXPECT_TRUE(std::regex_match(text, uuid)) << text;
            seen.insert(text);
        }
    // Three bulletins with three identifiers each make nine; any repeat would leave the set
    // smaller.
    EXPECT_EQ(seen.size(), 9u);
}

TEST(BulletinSeed, TheSameSeedGivesTheSameUUIDsAndAnotherSeedOthers) {
    // Builds and boots a separate device per call, so equal results come from the seed and not
    // from shared state. Nothing is on screen at the alert, so the bulletin is there without a
    // wait.
    auto firstID = [](const char* seed) {
        sim::Device device;
        for (std::string line : {std::string("device ") + seed, std::string("prefs bannerMode=1"),
                                 std::string("boot"), std::string("activator")})
            sim::execute(device, line);
        return sim::query(device, "show bulletins").at("bulletins").at(0).at("bulletinID");
    };
    EXPECT_EQ(firstID("seed=7"), firstID("seed=7"));
    EXPECT_NE(firstID("seed=7"), firstID("seed=8"));
}

// One way of publishing, by system and by what the device lacks. The device text is the rest of a
// "device" line, and the action field is not looked at when via is null.
struct Publication {
    const char* name;
    const char* device;
    const char* pullDown;
    const char* via; // null: nothing is published
    bool action;
};

class BulletinPublication : public BulletinScript,
                            public ::testing::WithParamInterface<Publication> {};

TEST_P(BulletinPublication, NamesItsWayAndAction) {
    const Publication& given = GetParam();
    // The profile and the missing classes have to be named before boot, as does the pullDown
    // preference that this boot starts with.
    run({std::string("device ") + given.device, "prefs bannerMode=1",
         std::string("prefs pullDown=") + given.pullDown, "boot", "activator"});
    Json published = bulletins();
    // Returns early, since a null via has no bulletin to compare with.
    if (!given.via) {
        EXPECT_EQ(published.size(), 0u);
        return;
    }
    ASSERT_EQ(published.size(), 1u);
    const Json& bulletin = published[0];
    EXPECT_EQ(bulletin.at("via"), given.via);
    EXPECT_EQ(bulletin.at("sectionID"), "com.apple.Preferences");
    // No battery line was given, and a device starts at 100%, hence this title.
    EXPECT_EQ(bulletin.at("title"), "Full Battery");
    EXPECT_EQ(bulletin.at("clearable"), true);
    EXPECT_EQ(bulletin.at("feed"), 2);
    EXPECT_EQ(bulletin.at("playLightsAndSirens"), true);
    // Without an action the answer is null, unlike the empty list expected further down when
    // BBAction is missing.
    if (!given.action) {
        EXPECT_TRUE(bulletin.at("actions").is_null());
        return;
    }
    // The bundle and the class name are plain strings that must agree with the extension and the
    // class made in it. Renaming either in one place only would break the link.
    EXPECT_EQ(bulletin.at("actions"),
              Json::array({{{"identifier", "OrletActionIdentifier"},
                            {"actionType", 7},
                            {"appearance", {{"title", "Orlet"}}},
                            {"remoteServiceBundleIdentifier", "com.apple.mobilesms.notification"},
                            {"remoteViewControllerClassName", "OrletBannerViewController"},
                            {"authenticationRequired", false},
                            {"activationMode", 1}}}));
}

// The iOS 10 rows take one route away after another: with the dispatcher the bulletin goes through
// the notification source, without it through the lock screen, and with neither it is not
// published. The Ten row also shows that pullDown=true adds no action there.
INSTANTIATE_TEST_SUITE_P(
    Cases, BulletinPublication,
    ::testing::Values(
        Publication{"Nine", "profile=iphone5s", "true", "bulletinBannerController", true},
        Publication{"NineWithoutPullDown", "profile=iphone5s", "false", "bulletinBannerController",
                    false},
        Publication{"Ten", "profile=iphone7", "true", "notificationSource", false},
        Publication{"TenWithoutSource", "profile=iphone7 lacks=SBNCNotificationDispatcher", "true",
                    "lockScreen", false},
        Publication{"TenWithNeither",
                    "profile=iphone7 lacks=SBNCNotificationDispatcher,SBLockScreenManager", "true",
                    nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// BBAction missing, the pull-down action is none, and a list holds objects only: the bulletin's
// list is empty, and it is published as ever.
TEST_F(BulletinScript, WithoutBBActionTheBulletinsActionListHoldsNoNone) {
    run({"device profile=iphone5s lacks=BBAction", "prefs bannerMode=1", "boot", "activator"});
    Json published = bulletins();
    ASSERT_EQ(published.size(), 1u);
    // An empty list, not null: the action was wanted but could not be made.
    EXPECT_EQ(published[0].at("actions"), Json::array());
    EXPECT_EQ(banner().at("kind"), "bulletin");
}

// Another app's banner leaves after the platform's banner time, as a bulletin's does, on both
// systems; on iOS 10, where nothing dismisses it, Orlet's bulletin waits behind it until then.
TEST(BannerTime, AnotherAppsBannerLeavesAfterIt) {
    for (const char* kind : {"app", "bulletin", "modal"})
        for (const char* profile : {"iphone6", "iphone7"}) {
            SCOPED_TRACE(std::string(kind) + " on " + profile);
            // Each pair of kind and system gets its own device, whose time starts at zero.
            sim::Device device;
            auto run = [&](std::initializer_list<std::string> lines) {
                for (const std::string& line : lines)
                    sim::execute(device, line);
            };
            auto banner = [&] { return sim::query(device, "show banner").at("banner"); };
            bool ten = std::string(profile) == "iphone7";
            run({std::string("device profile=") + profile, "prefs bannerMode=1", "boot",
                 std::string("banner ") + kind});
            // Left out on iOS 9, where the alert would dismiss the banner and hide how long it
            // stays by itself.
            if (ten) run({"activator"});
            // Just short of five seconds the other app's banner must still be there; the last
            // nanosecond below takes it away.
            run({"wait 4.999999999"});
            EXPECT_EQ(banner().at("kind"), kind);
            run({"wait 0.000000001"});
            EXPECT_EQ(banner().at("kind"), ten ? "bulletin" : "none");
            // For the kind "bulletin" on iOS 10 the kind reads the same before and after the
            // change, so the index is what identifies Orlet's bulletin as the one now shown.
            EXPECT_EQ(banner().at("bulletin"), ten ? Json(0) : Json(nullptr));
        }
}

TEST_F(BulletinScript, WhileLockedTheBulletinGoesToTheLockScreen) {
    run({"prefs bannerMode=1", "boot", "activator"});
    EXPECT_EQ(banner().at("kind"), "bulletin");
    run({"lock"});
    EXPECT_EQ(banner().at("kind"), "none") << "the lock screen takes the banner away";
    // The second alert is still published while locked, which makes two, but no banner comes up
    // for it.
    run({"wait 6", "activator"});
    EXPECT_EQ(bulletins().size(), 2u);
    EXPECT_EQ(banner().at("kind"), "none");
    EXPECT_FALSE(bulletins()[1].at("icon").is_null()) << "the lock screen drew it";
}

TEST_F(BulletinScript, TheIconIsAskedWhereverTheBulletinIsDrawn) {
    run({"prefs bannerMode=1", "boot", "battery level=20"});
    // The banner is drawn as soon as the alert comes, so the icon has already been asked for.
    Json icon = bulletins()[0].at("icon");
    EXPECT_EQ(icon, (Json{{"image", "/Library/Application Support/Orlet/batteryBanner.png"},
                          {"size", {20.0, 20.0}}}));
    // The level title changes (and the banner on screen is dismissed): the bulletin no longer
    // tells it, so Notification Centre draws it with the section's icon.
    run({"battery level=30", "activator", "wait 1", "press notification-centre"});
    // The second alert found a bulletin on screen and only dismissed it. The entry read below is
    // therefore the same bulletin, drawn a second time with another icon.
    EXPECT_EQ(bulletins().size(), 1u);
    EXPECT_EQ(bulletins()[0].at("icon").at("image"),
              "/System/Library/PrivateFrameworks/BulletinBoard.framework/SectionIcons/"
              "com.apple.Preferences.png");
}

// One setting of the preferences and the number of notices expected over the whole run.
struct FullCharge {
    const char* name;
    const char* prefs;
    std::size_t notices;
};

class FullChargeNotice : public BulletinScript, public ::testing::WithParamInterface<FullCharge> {};

TEST_P(FullChargeNotice, ComesOncePerRun) {
    // Starting at 90% makes the full charge a change that happens after boot. The battery then
    // falls to 99% and fills again, which must add no second notice. The six-second waits let the
    // first banner leave, so it can't be what holds the second one back.
    run({"battery level=90", std::string("prefs ") + GetParam().prefs, "boot",
         "battery level=100 charging=yes full=yes", "wait 6", "battery level=99 full=no",
         "battery level=100 full=yes", "wait 6"});
    Json published = bulletins();
    ASSERT_EQ(published.size(), GetParam().notices);
    if (GetParam().notices) {
        EXPECT_EQ(published[0].at("title"), "Full Battery");
    }
}

// The last row keeps the notice even with bannerMode=2, so the notice does not depend on the
// banner mode.
INSTANTIATE_TEST_SUITE_P(Cases, FullChargeNotice,
                         ::testing::Values(FullCharge{"Wanted", "notifyWhenFull=true", 1},
                                           FullCharge{"NotWanted", "notifyWhenFull=false", 0},
                                           FullCharge{"EvenWithNothingShown",
                                                      "notifyWhenFull=true bannerMode=2", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a picture shows at one point (in points of a 2x screen).
struct Sight {
    const char* name;
    std::vector<std::string> lines; // after boot with the banner chosen
    double x, y;
    bool dark; // a dark surface there, else a light one
};

class BulletinPicture : public BulletinScript, public ::testing::WithParamInterface<Sight> {
protected:
    // Hides the free function of the same name, which is why the call inside needs the leading
    // "::"; without it the lookup would stop at this two-argument member and not compile.
    std::array<int, 3> colourAt(double x, double y) {
        std::filesystem::path file = device.root().path() / "screen.png";
        sim::execute(device, "screenshot " + file.string());
        return ::colourAt(readPng(file).get(), x, y);
    }
};

TEST_P(BulletinPicture, ShowsTheSurface) {
    // Comes before the case's own lines because those contain the boot, and some name a device
    // profile ahead of it.
    run({"prefs bannerMode=1"});
    for (const std::string& line : GetParam().lines)
        sim::execute(device, line);
    std::array<int, 3> colour = colourAt(GetParam().x, GetParam().y);
    // Every channel must lie on the same side, so a strong single colour fails both ways, and so
    // does a middle tone from 90 to 170.
    for (int channel : colour)
        if (GetParam().dark)
            EXPECT_LT(channel, 90) << colour[0] << "," << colour[1] << "," << colour[2];
        else
            EXPECT_GT(channel, 170) << colour[0] << "," << colour[1] << "," << colour[2];
}

// Notification Centre is sampled at the same point open and closed. Dark turning to light shows
// that the dark surface was the centre's own and went away with it. The six-second waits let the
// banner leave first.
INSTANTIATE_TEST_SUITE_P(
    Cases, BulletinPicture,
    ::testing::Values(
        // iOS 9's strip has slid down 0.3 s after it came.
        Sight{"NineStripOverTheStatusBar", {"boot", "activator", "wait 0.3"}, 300, 40, true},
        Sight{"TenCard", {"device profile=iphone7", "boot", "activator"}, 300, 90, false},
        Sight{"NotificationCentre",
              {"boot", "activator", "wait 6", "press notification-centre"},
              122,
              234,
              true},
        Sight{"NotificationCentreClosed",
              {"boot", "activator", "wait 6", "press notification-centre",
               "press notification-centre-close"},
              122,
              234,
              false},
        Sight{"LockScreenList",
              {"device profile=iphone7", "boot", "lock", "activator"},
              300,
              260,
              false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletinScript, WithoutBulletinBoardTheNoticePublishesNothingAndSpringBoardRunsOn) {
    // The notice still dismisses the app's banner, and one second is well past the 0.3 s at which
    // a bulletin would follow. That the queries below still answer shows SpringBoard survived the
    // missing class.
    run({"device lacks=BBBulletinRequest", "battery level=90", "prefs notifyWhenFull=true", "boot",
         "banner app", "battery level=100 charging=yes full=yes", "wait 1"});
    EXPECT_EQ(bulletins().size(), 0u);
    EXPECT_EQ(banner().at("dismissals").size(), 1u);
}

TEST_F(BulletinScript, BadLines) {
    // These lines are well formed and are refused only because the device has not booted.
    for (const char* line : {"banner app", "press notification-centre", "show banner"})
        EXPECT_THROW(sim::execute(device, line), sim::ScriptError) << line << " before boot";
    run({"boot"});
    // Now the device has booted, and the lines fail by their words: a kind or button that is
    // missing or unknown, a word too many, or a process named where none is taken.
    for (const char* line : {"banner", "banner other", "banner app now", "press", "press door",
                             "show banner in=com.apple.springboard", "device seed=-1"})
        EXPECT_THROW(sim::execute(device, line), sim::ScriptError) << line;
}

} // namespace
