// The alert's wording and the alert record: titles, messages, the time to a full charge and the
// record's texts, to the character.

#include "platform/control/service_controls.h"
#include "platform/frameworks/services/battery.h"
#include "springboard/alert_record.h"
#include "springboard/settings.h"
#include "springboard/snapshot.h"
#include "springboard/state.h"
#include "springboard/wording.h"
#include "testing/battery_device.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using foundation::Value;

namespace {

// Works out texts from a snapshot and a charger state and compares them whole, so a changed space
// or digit fails. The tests reach the code by two routes: `titles` hands getTitles both inputs
// directly, while `springBoardBattery` sets the simulated battery that readCharger and
// composeTitles then read for themselves. `orlet::state` is shared by the whole process, so SetUp
// empties it before each test.
class Wording : public ::testing::Test {
protected:
    void SetUp() override {
        orlet::state = {};
        device.boot();
        // Set after the boot, so these are the values the tests start from. Mode 3 makes the
        // record's `darkMode` false whatever the time of day, and 5 is the `appsPerRow` that the
        // full record test expects.
        orlet::state.settings.darkMode = 3;
        orlet::state.settings.switchesPerPage = 5;
    }

    // The wording for SpringBoard's charger state and the figures of the snapshot handed to
    // getTitles.
    AlertWording titles(bool charging, std::int32_t level, std::int64_t current = 0,
                        std::int64_t max = 0, std::int64_t amperage = 0, bool full = false) {
        // Written into the fixture's snapshot rather than a local one, so a test can hand the same
        // figures to alertRecord afterwards. Each call overwrites these four fields, with zeros
        // where an argument is left out; design capacity, temperature and cycle count stay as they
        // were.
        snapshot.currentCapacity = current;
        snapshot.maxCapacity = max;
        snapshot.instantAmperage = amperage;
        snapshot.fullyCharged = full;
        return getTitles(snapshot, Charger{charging, level});
    }

    // SpringBoard's charger state as the device's battery gives it.
    static void springBoardBattery(bool charging, std::int32_t level) {
        frameworks::BatteryState state;
        state.charging = charging;
        state.level = level;
        frameworks::BatteryControl::apply(state);
    }

    BatteryDevice device;
    BatterySnapshot snapshot;
};

// Both sides of each boundary are covered: 90, 65, 45 and 25 are the lowest levels of their
// titles. 101 gets the title of 90 to 99, so "Full Battery" belongs to exactly 100 and not to
// everything from 100 up. A negative level falls through to the lowest title.
TEST_F(Wording, PicksTheLevelTitle) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {100, "Full Battery"},
        {99, "Almost Full Battery"},
        {90, "Almost Full Battery"},
        {89, "Partially Full Battery"},
        {65, "Partially Full Battery"},
        {64, "Half Full Battery"},
        {45, "Half Full Battery"},
        {44, "Partially Low Battery"},
        {25, "Partially Low Battery"},
        {24, "Low Battery"},
        {0, "Low Battery"},
        {101, "Almost Full Battery"},
        {-3, "Low Battery"},
    };
    for (const auto& [level, title] : cases) {
        SCOPED_TRACE(level);
        AlertWording wording = titles(false, level);
        EXPECT_EQ(wording.charger.batteryLevel, level);
        EXPECT_EQ(wording.titleB, Value(title));
        // Off the charger titleA carries no percentage, so both titles are the same text.
        EXPECT_EQ(wording.titleA, Value(title));
    }
}

// From one hour up the seconds are dropped: 2 * 3600 + 60 + 5 gives "2h 01min". Hours do not roll
// over into days, so a day and an hour is 25h. Division truncates toward zero and each part keeps
// its sign, which makes -100 into -1min and -40sec. The two extremes show that no step negates the
// value, since the smallest 64-bit number has no positive counterpart.
TEST(FormatTimeFromSeconds, RendersDurations) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0sec"},
        {59, "59sec"},
        {60, "1min 00sec"},
        {3599, "59min 59sec"},
        {3600, "1h 00min"},
        {2 * 3600 + 60 + 5, "2h 01min"},
        {86400 + 3600 + 60 + 1, "25h 01min"},
        {-100, "-1min -40sec"},
        {-5, "-5sec"},
        {largest, "2562047788015215h 30min"},
        {smallest, "-2562047788015215h -30min"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatTimeFromSeconds(seconds), text);
}

// The expected times agree with (max - current) * 2520 / |amperage| seconds, 2520 being 0.7 of an
// hour. For the first row that is 500 * 2520 / 1000 = 1260 s, or 21 minutes. The sign of the
// current plays no part; a negative time comes from a charge above the maximum, as in 850 of 800,
// where -50 * 2520 / 1000 = -126 s.
TEST_F(Wording, EstimatesTheTimeToAFullCharge) {
    struct Case {
        std::int64_t current, max, amperage;
        const char* duration;
    };
    // A zero current divides by zero: the infinite result is held to the largest or smallest
    // 64-bit number by its sign, and 0 / 0 counts as 0 seconds. The last row's current has a
    // magnitude that does not fit in 64 signed bits, so taking it must not overflow.
    const Case cases[] = {
        {1500, 2000, -1000, "21min 00sec"}, // 1260 s
        {1100, 1700, 1700, "14min 49sec"},  // 889.41 s
        {4000, 4001, 5040, "1sec"},         // exactly half a second rounds up
        {4001, 4000, 5040, "-1sec"},        // and a negative half down
        {0, 1, 0, "2562047788015215h 30min"},
        {1, 0, 0, "-2562047788015215h -30min"},
        {700, 700, 0, "0sec"},
        {850, 800, 1000, "-2min -6sec"},
        // A current the registry printed unsigned reads as the 32-bit maximum.
        {0, 2000, 2147483647, "0sec"},
        {0, 3000, std::numeric_limits<std::int64_t>::min(), "0sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        // Charging at 50 with `full` left false selects the time message; the level affects the
        // titles alone, not the estimate.
        AlertWording wording = titles(true, 50, c.current, c.max, c.amperage);
        std::string message = std::string("Time left to charge \u2245 ") + c.duration;
        EXPECT_EQ(wording.messageA, Value(message));
        EXPECT_EQ(wording.messageB, Value(message));
        EXPECT_EQ(wording.titleA, Value("Half Full Battery 50%"));
        EXPECT_EQ(wording.titleB, Value("Half Full Battery"));
    }
}

// Full on the charger the messages ask for the charger to be unplugged; on battery, full or not,
// they tell the percentage and the window's title is the level title alone.
TEST_F(Wording, ComposesTheTextsOfAFullChargeAndOfTheBattery) {
    struct Case {
        bool charging;
        std::int32_t level;
        std::int64_t figures, amperage;
        const char *titleA, *titleB, *message;
    };
    // Both rows are handed a snapshot that says fully charged. The second still gets the
    // percentage message, so the charger state is what decides first and the flag matters only
    // while charging.
    const Case cases[] = {
        {true, 100, 1810, 20, "Full Battery 100%", "Full Battery", "Unplug device from charger"},
        {false, 15, 0, 0, "Low Battery", "Low Battery", "15% of battery remaining"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        AlertWording wording = titles(c.charging, c.level, c.figures, c.figures, c.amperage, true);
        EXPECT_EQ(wording.charger.isCharging, c.charging);
        EXPECT_EQ(wording.titleA, Value(c.titleA));
        EXPECT_EQ(wording.titleB, Value(c.titleB));
        EXPECT_EQ(wording.messageA, Value(c.message));
        EXPECT_EQ(wording.messageB, Value(c.message));
    }
}

TEST_F(Wording, ReadsSpringBoardsChargerState) {
    // Only the first element names its type; the other brace pairs convert to it. Returning to
    // `true` at the end shows that readCharger follows the battery on each call and does not hold
    // on to an earlier answer.
    for (const auto& [charging, level] : {std::pair{true, 84}, {false, 7}, {true, 100}}) {
        springBoardBattery(charging, level);
        Charger charger = readCharger();
        EXPECT_EQ(charger.isCharging, charging);
        EXPECT_EQ(charger.batteryLevel, level);
    }
}

TEST_F(Wording, ReadsNoChargerAtLevelZeroWithoutSpringBoardsController) {
    platform::Profile profile;
    profile.lacking = {"SBUIController"};
    // Boots again over SetUp's device, this time without the class. The battery is then set to
    // charging at 100, as far as possible from the expected answer, so that false and 0 can only
    // be the fallback.
    device.boot(profile);
    springBoardBattery(true, 100);
    Charger charger = readCharger();
    EXPECT_FALSE(charger.isCharging);
    EXPECT_EQ(charger.batteryLevel, 0);
    AlertWording wording = getTitles(snapshot, charger);
    EXPECT_EQ(wording.titleA, Value("Low Battery"));
    EXPECT_EQ(wording.messageA, Value("0% of battery remaining"));
}

TEST_F(Wording, ReadsTheCurvedPercentageBelowEight) {
    platform::Profile profile;
    profile.systemVersion = "7.1.2";
    // Replaces the default system that SetUp booted, so the level is read as on 7.1.2. The value
    // set, 47, has to come back unchanged.
    device.boot(profile);
    springBoardBattery(false, 47);
    EXPECT_EQ(readCharger().batteryLevel, 47);
}

// composeTitles composes from the snapshot it is handed with SpringBoard's charger state, and the
// wording it answers is the current one from then on.
TEST_F(Wording, ComposesWithSpringBoardsChargerStateAndKeepsTheWording) {
    // Filled with figures unlike those handed over below, so a composeTitles that read the
    // process's snapshot would arrive at another time.
    orlet::state.snapshot = {true, 0, 9000, 1, 0, 0, 0};
    springBoardBattery(true, 50);
    snapshot.currentCapacity = 1500;
    snapshot.maxCapacity = 2000;
    snapshot.instantAmperage = -1000;
    // The missing 500 at a current of 1000 give the 1260 seconds of the message.
    AlertWording wording = composeTitles(snapshot);
    EXPECT_EQ(wording.messageA, Value("Time left to charge \u2245 21min 00sec"))
        << "not the process's figures";
    EXPECT_TRUE(wording.charger.isCharging);
    EXPECT_EQ(wording.charger.batteryLevel, 50);
    EXPECT_EQ(orlet::state.wording.titleA, Value("Half Full Battery 50%"));
    EXPECT_EQ(orlet::state.wording.titleB, Value("Half Full Battery"));
    EXPECT_EQ(orlet::state.wording.messageB, wording.messageB);

    springBoardBattery(false, 30);
    // The snapshot is the same as before, so the new texts can come only from the charger state,
    // which is read again at each call. 30 lies in the range 25 to 44.
    EXPECT_FALSE(composeTitles(snapshot).charger.isCharging);
    EXPECT_FALSE(orlet::state.wording.charger.isCharging);
    EXPECT_EQ(orlet::state.wording.titleB, Value("Partially Low Battery"));
    EXPECT_EQ(orlet::state.wording.messageB, Value("30% of battery remaining"));
}

// Inherits the boot, the emptied state and the `titles` helper; the tests of Wording itself are
// not run again for it. A record is built from a snapshot and a wording that are passed in, plus
// the settings taken from `orlet::state`.
class AlertRecord : public Wording {
protected:
    // The record's figures, and a wording with texts of its own.
    static BatterySnapshot figures(std::int64_t current, std::int64_t max, std::int64_t design,
                                   std::int64_t hundredths, std::int64_t cycles) {
        // The fully charged flag and the current are left at their defaults, as no text of the
        // record is checked against them.
        BatterySnapshot figures;
        figures.currentCapacity = current;
        figures.maxCapacity = max;
        figures.designCapacity = design;
        figures.temperature = hundredths;
        figures.cycleCount = cycles;
        return figures;
    }
    static AlertWording lowBattery() {
        // Only the window's two texts are filled in; the charger state and the B texts keep their
        // defaults.
        AlertWording wording;
        wording.titleA = Value("Low Battery");
        wording.messageA = Value("20% of battery remaining");
        return wording;
    }
    static std::string text(const Value& record, const char* key) {
        // A value that is not text turns into a marker that matches no expected string, so the
        // failure message says what went wrong.
        return record.objectForKey(key).textOr("<not a text>");
    }
};

TEST_F(AlertRecord, HoldsElevenEntriesMadeFromTheSnapshot) {
    // Sets the capacities and the current in the fixture's snapshot; the three figures below are
    // added to it before the record is built.
    AlertWording wording = titles(true, 84, 523, 620, 1000);
    snapshot.designCapacity = 810;
    snapshot.temperature = 945;
    snapshot.cycleCount = 321;
    Value record = alertRecord(snapshot, wording);
    // Has to stop the test here, as the next line goes through the pointer.
    ASSERT_TRUE(record.dictionary());
    EXPECT_EQ(record.dictionary()->size(), 11u);
    EXPECT_EQ(record.objectForKey("alertTitle"), Value("Partially Full Battery 84%"));
    EXPECT_EQ(record.objectForKey("alertMessage"), wording.messageA);
    EXPECT_EQ(record.objectForKey("isCharging"), Value(true));
    EXPECT_EQ(text(record, "currentCapacity"), "Current Capacity: 523 mAh");
    EXPECT_EQ(text(record, "maxCapacity"), "Max Capacity: 620 mAh");
    EXPECT_EQ(text(record, "designCapacity"), "Design Capacity: 810 mAh");
    EXPECT_EQ(text(record, "temprature"), "Temperature: 9.4\u00B0C"); // 9.45 is just below
    EXPECT_EQ(text(record, "cycleCount"), "Cycles: 321");
    // 620 of 810 is 76.54%, which leaves a wear of 23.46%, shown without decimals.
    EXPECT_EQ(text(record, "wearLevel"), "Wear Level: 23%");
    EXPECT_EQ(record.objectForKey("darkMode"), Value(false));
    EXPECT_EQ(record.objectForKey("appsPerRow"), Value(5));
}

// The window's texts, the charger state and the figures are those handed, whatever the process's
// snapshot and current wording hold by the time the record is built.
TEST_F(AlertRecord, TakesEverythingButTheSettingsFromWhatItIsHanded) {
    // Leaves a current wording in `orlet::state` that differs from the one built below, and the
    // next line does the same for the snapshot. A record that read either one would show it.
    composeTitles(snapshot);
    orlet::state.snapshot = figures(1, 1, 1, 1, 1);
    AlertWording wording = lowBattery();
    wording.titleA = Value("Half Full Battery 50%");
    wording.messageA = Value("Unplug device from charger");
    wording.titleB = Value("Half Full Battery");
    wording.messageB = Value("not the window's");
    wording.charger.isCharging = true;
    Value record = alertRecord(figures(523, 620, 810, 945, 321), wording);
    EXPECT_EQ(record.objectForKey("alertTitle"), Value("Half Full Battery 50%"));
    EXPECT_EQ(record.objectForKey("alertMessage"), Value("Unplug device from charger"));
    EXPECT_EQ(record.objectForKey("isCharging"), Value(true));
    EXPECT_EQ(text(record, "currentCapacity"), "Current Capacity: 523 mAh");
    EXPECT_EQ(text(record, "wearLevel"), "Wear Level: 23%");
}

// The wear is 100 minus max / design in percent and is not held to 0 to 100: 850 of 810 gives
// -4.94, shown as -5%. A design capacity of 0 is divided by all the same, so the text is infinite
// with the opposite sign of the maximum. For 0 / 0 the text must have no minus sign.
TEST_F(AlertRecord, RendersEveryWearLevel) {
    const struct {
        std::int64_t max, design;
        std::string text;
    } cases[] =
        {
            {810, 810, "Wear Level: 0%"},  {850, 810, "Wear Level: -5%"},
            {620, 0, "Wear Level: -inf%"}, {-620, 0, "Wear Level: inf%"},
            {0, 0, "Wear Level: nan%"}, // 0 / 0, which x86 makes a negative NaN
        };
    for (const auto& c : cases)
        EXPECT_EQ(text(alertRecord(figures(0, c.max, c.design, 0, 0), lowBattery()), "wearLevel"),
                  c.text)
            << c.max << "/" << c.design;
}

TEST_F(AlertRecord, ShowsZerosBeforeAnySampling) {
    // The level is set to 100 to show that the figures in the record come from the empty snapshot
    // and not from SpringBoard's battery.
    springBoardBattery(false, 100);
    Value record = alertRecord(BatterySnapshot{}, composeTitles(BatterySnapshot{}));
    EXPECT_EQ(text(record, "currentCapacity"), "Current Capacity: 0 mAh");
    EXPECT_EQ(text(record, "maxCapacity"), "Max Capacity: 0 mAh");
    EXPECT_EQ(text(record, "designCapacity"), "Design Capacity: 0 mAh");
    EXPECT_EQ(text(record, "temprature"), "Temperature: 0.0\u00B0C");
    EXPECT_EQ(text(record, "cycleCount"), "Cycles: 0");
    EXPECT_EQ(record.objectForKey("isCharging"), Value(false));
}

TEST_F(AlertRecord, RendersNegativeAndHalfFigures) {
    Value record = alertRecord(figures(-1, 2147483647, 1, -1005, 0), lowBattery());
    EXPECT_EQ(text(record, "currentCapacity"), "Current Capacity: -1 mAh");
    EXPECT_EQ(text(record, "maxCapacity"), "Max Capacity: 2147483647 mAh");
    EXPECT_EQ(text(record, "temprature"),
              "Temperature: -10.1\u00B0C"); // -10.05 lies a little beyond the half
    // (1 - 2147483647) * 100, a number far outside 32 bits, so the percentage must not pass
    // through a 32-bit integer.
    EXPECT_EQ(text(record, "wearLevel"), "Wear Level: -214748364600%");
}

// The setting is 64 bits wide and the record's number 32. 2^32 + 7 loses its upper half and
// becomes 7, and 0x80000000 has only the sign bit set, so it reads as the smallest 32-bit number.
TEST_F(AlertRecord, KeepsTheLowThirtyTwoBitsOfSwitchesPerPage) {
    const std::pair<std::int64_t, int> cases[] = {
        {5, 5}, {0, 0}, {-1, -1}, {(std::int64_t{1} << 32) + 7, 7}, {0x80000000LL, -2147483648}};
    for (const auto& [setting, perRow] : cases) {
        orlet::state.settings.switchesPerPage = setting;
        EXPECT_EQ(alertRecord({}, {}).objectForKey("appsPerRow"), Value(perRow)) << setting;
    }
}

// The mode changes between two builds with no new boot, so the answer has to be worked out each
// time. Modes 1 and 3 are used because neither depends on the clock.
TEST_F(AlertRecord, AsksForTheDarkAppearanceWhenBuilt) {
    orlet::state.settings.darkMode = 1;
    EXPECT_EQ(alertRecord({}, {}).objectForKey("darkMode"), Value(true));
    orlet::state.settings.darkMode = 3;
    EXPECT_EQ(alertRecord({}, {}).objectForKey("darkMode"), Value(false));
}

} // namespace
