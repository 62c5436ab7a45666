// The dark appearance: always, never, or on the schedule in the preferences file, compared in the
// device's local time.

#include "platform/foundation/date.h"
#include "platform/foundation/dispatch.h"
#include "springboard/schedule.h"
#include "springboard/settings.h"
#include "springboard/state.h"
#include "testing/battery_device.h"

#include <gtest/gtest.h>

using foundation::Value;

namespace {

using orlet::state;

class DarkSchedule : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Profile profile;
        // Half-hour offset: a time of day read in UTC instead would be wrong at every case.
        profile.timeZone = "Asia/Kolkata";
        device.boot(profile);
        state.settings.darkMode = 2;
    }

    // A moment at local HH:MM on another day than the device's: only its time of day counts.
    static Value at(int hour, int minute) {
        return Value(foundation::momentOf({2016, 7, 14, hour, minute, 0}, "Asia/Kolkata"));
    }
    void schedule(Value from, Value till) {
        foundation::Dictionary preferences;
        if (!from.isNone()) preferences["fromDate"] = from;
        if (!till.isNone()) preferences["tillDate"] = till;
        device.writePreferences(preferences);
    }
    static bool darkAt(int hour, int minute) {
        foundation::WallClock::shared().setLocalTime(hour, minute);
        return darkModeAlert();
    }

    BatteryDevice device;
};

TEST_F(DarkSchedule, FollowsTheModeWhenNotOnASchedule) {
    schedule(at(0, 0), at(23, 59)); // a schedule that would say dark all day
    const std::pair<std::int64_t, bool> cases[] = {
        {1, true}, {3, false}, {0, false}, {4, false}, {-1, false}};
    for (const auto& [mode, dark] : cases) {
        state.settings.darkMode = mode;
        EXPECT_EQ(darkModeAlert(), dark) << mode;
    }
}

struct Check {
    int hour, minute;
    bool dark;
};

void expectChecks(const std::vector<Check>& checks, bool (*darkAt)(int, int)) {
    for (const Check& check : checks)
        EXPECT_EQ(darkAt(check.hour, check.minute), check.dark)
            << check.hour << ":" << check.minute;
}

TEST_F(DarkSchedule, RunsAcrossMidnight) {
    schedule(at(22, 0), at(7, 0));
    expectChecks({{23, 30, true},
                  {3, 0, true},
                  {7, 0, true},
                  {7, 1, false},
                  {12, 0, false},
                  {21, 59, false},
                  {22, 0, true},
                  {0, 0, true}},
                 darkAt);
}

TEST_F(DarkSchedule, RunsWithinADay) {
    schedule(at(8, 0), at(20, 0));
    expectChecks({{8, 0, true}, {20, 0, true}, {20, 1, false}, {7, 59, false}, {13, 5, true}},
                 darkAt);
}

TEST_F(DarkSchedule, EqualEndsAreDarkForOneMinute) {
    schedule(at(12, 0), at(12, 0));
    expectChecks({{12, 0, true}, {11, 59, false}, {12, 1, false}}, darkAt);
    // Seconds play no part: 12:00:59 is still the minute 12:00.
    foundation::WallClock::shared().setLocalTime(12, 0);
    platform::MainQueue::shared().setNow(platform::MainQueue::shared().now() + 59 * NSEC_PER_SEC);
    EXPECT_TRUE(darkModeAlert());
}

TEST_F(DarkSchedule, ReadsMissingEndsAsMidnight) {
    schedule(Value(), Value());
    expectChecks({{0, 0, true}, {0, 1, false}, {9, 41, false}}, darkAt);
    schedule(Value(), at(6, 0)); // from midnight to 06:00
    expectChecks({{5, 59, true}, {6, 1, false}}, darkAt);
}

TEST_F(DarkSchedule, ReadsEndsThatAreNoDatesAsMidnight) {
    schedule(Value("22:00"), Value(7));
    expectChecks({{0, 0, true}, {22, 0, false}, {7, 0, false}}, darkAt);
}

TEST_F(DarkSchedule, TakesAChangedScheduleAtTheNextCheck) {
    schedule(at(22, 0), at(7, 0));
    EXPECT_FALSE(darkAt(21, 0));
    schedule(at(20, 30), at(7, 0));
    EXPECT_TRUE(darkAt(21, 0));
}

} // namespace
