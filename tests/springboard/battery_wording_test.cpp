// The alert's wording and the alert record: titles, messages, the time to a full charge and the
// record's texts, to the character.

#include "platform/control/service_controls.h"
#include "platform/frameworks/services/battery.h"
#include "springboard/alert_record.h"
#include "springboard/settings.h"
#include "springboard/snapshot.h"
#include "springboard/state.h"
#include "springboard/wording.h"
#include "tests/battery_device.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using foundation::Value;

namespace {

class Wording : public ::testing::Test {
protected:
    void SetUp() override {
        device.boot();
        darkMode = 3;
        switchesPerPage = 5;
    }

    // SpringBoard's charger state and percentage, and the figures of the snapshot handed to
    // getTitles.
    void battery(bool charging, std::int32_t level, std::int64_t current = 0, std::int64_t max = 0,
                 std::int64_t amperage = 0, bool full = false) {
        frameworks::BatteryState state;
        state.charging = charging;
        state.level = level;
        frameworks::BatteryControl::apply(state);
        snapshot.currentCapacity = current;
        snapshot.maxCapacity = max;
        snapshot.instantAmperage = amperage;
        snapshot.fullyCharged = full;
    }

    BatteryDevice device;
    BatterySnapshot snapshot;
};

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
        battery(false, level);
        getTitles(snapshot);
        EXPECT_EQ(batteryLevel, level);
        EXPECT_EQ(titleB, Value(title));
        EXPECT_EQ(titleA, Value(title));
    }
}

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

TEST_F(Wording, EstimatesTheTimeToAFullCharge) {
    struct Case {
        std::int64_t current, max, amperage;
        const char* duration;
    };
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
        battery(true, 50, c.current, c.max, c.amperage);
        getTitles(snapshot);
        std::string message = std::string("Time left to charge \u2245 ") + c.duration;
        EXPECT_EQ(messageA, Value(message));
        EXPECT_EQ(messageB, Value(message));
        EXPECT_EQ(titleA, Value("Half Full Battery 50%"));
        EXPECT_EQ(titleB, Value("Half Full Battery"));
    }
}

TEST_F(Wording, AskForTheChargerToBeUnpluggedWhenFull) {
    battery(true, 100, 1810, 1810, 20, true);
    getTitles(snapshot);
    EXPECT_TRUE(isCharging);
    EXPECT_EQ(titleB, Value("Full Battery"));
    EXPECT_EQ(titleA, Value("Full Battery 100%"));
    EXPECT_EQ(messageA, Value("Unplug device from charger"));
    EXPECT_EQ(messageB, Value("Unplug device from charger"));
}

TEST_F(Wording, TellsThePercentageLeftOnBattery) {
    battery(false, 15, 0, 0, 0, true);
    getTitles(snapshot);
    EXPECT_FALSE(isCharging);
    EXPECT_EQ(titleA, Value("Low Battery"));
    EXPECT_EQ(titleB, Value("Low Battery"));
    EXPECT_EQ(messageA, Value("15% of battery remaining"));
    EXPECT_EQ(messageB, Value("15% of battery remaining"));
}

TEST_F(Wording, ReadsNoChargerAtLevelZeroWithoutSpringBoardsController) {
    platform::Profile profile;
    profile.lacking = {"SBUIController"};
    device.boot(profile);
    frameworks::BatteryState state;
    state.charging = true;
    frameworks::BatteryControl::apply(state);
    getTitles(snapshot);
    EXPECT_FALSE(isCharging);
    EXPECT_EQ(batteryLevel, 0);
    EXPECT_EQ(titleA, Value("Low Battery"));
    EXPECT_EQ(messageA, Value("0% of battery remaining"));
}

TEST_F(Wording, ReadsTheCurvedPercentageBelowEight) {
    platform::Profile profile;
    profile.systemVersion = "7.1.2";
    device.boot(profile);
    battery(false, 47);
    getTitles(snapshot);
    EXPECT_EQ(titleA, Value("Half Full Battery"));
    EXPECT_EQ(messageA, Value("47% of battery remaining"));
}

// getTitles composes from the snapshot it is handed, and answers it with the charger state it read
// and the window's texts it stored.
TEST_F(Wording, ComposesFromTheSnapshotItIsHandedAndAnswersIt) {
    fullyCharged = true;
    currentCapacity = 0;
    maxCapacity = 9000;
    instantAmperage = 1;
    isCharging = false;
    battery(true, 50, 1500, 2000, -1000);
    snapshot.designCapacity = 810;
    snapshot.temperature = 945;
    snapshot.cycleCount = 321;
    AlertWording wording = getTitles(snapshot);
    EXPECT_EQ(messageA, Value("Time left to charge \u2245 21min 00sec"))
        << "not the process's figures";
    EXPECT_TRUE(isCharging);
    EXPECT_EQ(wording.title, titleA);
    EXPECT_EQ(wording.message, messageA);
    EXPECT_TRUE(wording.snapshot.isCharging) << "SpringBoard's charger state, as read";
    EXPECT_FALSE(wording.snapshot.fullyCharged);
    EXPECT_EQ(wording.snapshot.currentCapacity, 1500);
    EXPECT_EQ(wording.snapshot.maxCapacity, 2000);
    EXPECT_EQ(wording.snapshot.instantAmperage, -1000);
    EXPECT_EQ(wording.snapshot.designCapacity, 810);
    EXPECT_EQ(wording.snapshot.temperature, 945);
    EXPECT_EQ(wording.snapshot.cycleCount, 321);

    battery(false, 50);
    EXPECT_FALSE(getTitles(snapshot).snapshot.isCharging);
    EXPECT_FALSE(isCharging);
}

class AlertRecord : public Wording {
protected:
    // A wording with the record's figures and texts of its own.
    static AlertWording wordingOf(std::int64_t current, std::int64_t max, std::int64_t design,
                                  std::int64_t hundredths, std::int64_t cycles) {
        AlertWording wording;
        wording.snapshot.currentCapacity = current;
        wording.snapshot.maxCapacity = max;
        wording.snapshot.designCapacity = design;
        wording.snapshot.temperature = hundredths;
        wording.snapshot.cycleCount = cycles;
        wording.title = Value("Low Battery");
        wording.message = Value("20% of battery remaining");
        return wording;
    }
    static std::string text(const Value& record, const char* key) {
        return record.objectForKey(key).textOr("<not a text>");
    }
};

TEST_F(AlertRecord, HoldsElevenEntriesMadeFromTheSnapshot) {
    battery(true, 84, 523, 620, 1000);
    snapshot.designCapacity = 810;
    snapshot.temperature = 945;
    snapshot.cycleCount = 321;
    Value record = alertRecord(getTitles(snapshot));
    ASSERT_TRUE(record.dictionary());
    EXPECT_EQ(record.dictionary()->size(), 11u);
    EXPECT_EQ(record.objectForKey("alertTitle"), titleA);
    EXPECT_EQ(record.objectForKey("alertMessage"), messageA);
    EXPECT_EQ(record.objectForKey("isCharging"), Value(true));
    EXPECT_EQ(text(record, "currentCapacity"), "Current Capacity: 523 mAh");
    EXPECT_EQ(text(record, "maxCapacity"), "Max Capacity: 620 mAh");
    EXPECT_EQ(text(record, "designCapacity"), "Design Capacity: 810 mAh");
    EXPECT_EQ(text(record, "temprature"), "Temperature: 9.4\u00B0C"); // 9.45 is just below
    EXPECT_EQ(text(record, "cycleCount"), "Cycles: 321");
    EXPECT_EQ(text(record, "wearLevel"), "Wear Level: 23%");
    EXPECT_EQ(record.objectForKey("darkMode"), Value(false));
    EXPECT_EQ(record.objectForKey("appsPerRow"), Value(5));
}

// The texts, the charger state and the figures are the wording's, whatever the process-wide
// values hold by the time the record is built.
TEST_F(AlertRecord, TakesEverythingButTheSettingsFromTheWordingItIsHanded) {
    battery(false, 15);
    getTitles(snapshot);
    currentCapacity = maxCapacity = designCapacity = 1;
    AlertWording wording = wordingOf(523, 620, 810, 945, 321);
    wording.title = Value("Half Full Battery 50%");
    wording.message = Value("Unplug device from charger");
    wording.snapshot.isCharging = true;
    Value record = alertRecord(wording);
    EXPECT_EQ(record.objectForKey("alertTitle"), Value("Half Full Battery 50%"));
    EXPECT_EQ(record.objectForKey("alertMessage"), Value("Unplug device from charger"));
    EXPECT_EQ(record.objectForKey("isCharging"), Value(true));
    EXPECT_EQ(text(record, "currentCapacity"), "Current Capacity: 523 mAh");
    EXPECT_EQ(text(record, "wearLevel"), "Wear Level: 23%");
}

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
        EXPECT_EQ(text(alertRecord(wordingOf(0, c.max, c.design, 0, 0)), "wearLevel"), c.text)
            << c.max << "/" << c.design;
}

TEST_F(AlertRecord, ShowsZerosBeforeAnySampling) {
    battery(false, 100);
    Value record = alertRecord(getTitles(BatterySnapshot{}));
    EXPECT_EQ(text(record, "currentCapacity"), "Current Capacity: 0 mAh");
    EXPECT_EQ(text(record, "maxCapacity"), "Max Capacity: 0 mAh");
    EXPECT_EQ(text(record, "designCapacity"), "Design Capacity: 0 mAh");
    EXPECT_EQ(text(record, "temprature"), "Temperature: 0.0\u00B0C");
    EXPECT_EQ(text(record, "cycleCount"), "Cycles: 0");
    EXPECT_EQ(record.objectForKey("isCharging"), Value(false));
}

TEST_F(AlertRecord, RendersNegativeAndHalfFigures) {
    Value record = alertRecord(wordingOf(-1, 2147483647, 1, -1005, 0));
    EXPECT_EQ(text(record, "currentCapacity"), "Current Capacity: -1 mAh");
    EXPECT_EQ(text(record, "maxCapacity"), "Max Capacity: 2147483647 mAh");
    EXPECT_EQ(text(record, "temprature"),
              "Temperature: -10.1\u00B0C"); // -10.05 lies a little beyond the half
    EXPECT_EQ(text(record, "wearLevel"), "Wear Level: -214748364600%");
}

TEST_F(AlertRecord, KeepsTheLowThirtyTwoBitsOfSwitchesPerPage) {
    const std::pair<std::int64_t, int> cases[] = {
        {5, 5}, {0, 0}, {-1, -1}, {(std::int64_t{1} << 32) + 7, 7}, {0x80000000LL, -2147483648}};
    for (const auto& [setting, perRow] : cases) {
        switchesPerPage = setting;
        EXPECT_EQ(alertRecord(AlertWording{}).objectForKey("appsPerRow"), Value(perRow)) << setting;
    }
}

TEST_F(AlertRecord, AsksForTheDarkAppearanceWhenBuilt) {
    darkMode = 1;
    EXPECT_EQ(alertRecord(AlertWording{}).objectForKey("darkMode"), Value(true));
    darkMode = 3;
    EXPECT_EQ(alertRecord(AlertWording{}).objectForKey("darkMode"), Value(false));
}

} // namespace
