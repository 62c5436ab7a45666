// The device's wall clock, time zones and the date formatter.

#include "platform/foundation/date.h"
#include "platform/foundation/dispatch.h"
#include "platform/platform.h"
#include "testing/device_folder.h"

#include <cmath>
#include <gtest/gtest.h>

using foundation::Date;
using foundation::NSDateFormatter;
using foundation::NSTimeZone;
using foundation::WallClock;

namespace {

// Sets up the platform in a chosen time zone, then compares formatted dates with the text expected
// for the virtual clock. The main queue holds the virtual time and WallClock turns it into a date,
// which format renders through NSDateFormatter. Both are shared objects, so each test calls boot
// or platform::setUp before it reads or moves them.
void boot(const char* zone) {
    platform::Profile profile;
    profile.timeZone = zone;
    platform::setUp(profile, "", "com.apple.springboard");
}

std::string format(const char* pattern, std::optional<Date> date, const char* zone = nullptr) {
    auto formatter = NSDateFormatter::new_();
    if (zone) formatter->setTimeZone(NSTimeZone::timeZoneWithName(zone));
    formatter->setDateFormat(pattern);
    return formatter->stringFromDate(date).value_or("<none>");
}

// The local time is fixed, not the instant, so each zone starts at a different moment.
TEST(WallClock, StartsAt941OnAFixedDayInTheDevicesZone) {
    for (const char* zone : {"UTC", "Europe/Paris", "America/Los_Angeles", "Asia/Kolkata"}) {
        boot(zone);
        EXPECT_EQ(format("yyyy-MM-dd HH:mm:ss", foundation::NSDate::date()), "2017-01-09 09:41:00")
            << zone;
    }
    boot("UTC");
    // 2017-01-09 09:41 UTC, in seconds from 2001-01-01 UTC.
    EXPECT_EQ(foundation::NSDate::date().sinceReferenceDate, 505647660.0);
}

// Setting the time zeroes the seconds: 23:59:00 plus 61 s gives 00:00:01 on the next day.
TEST(WallClock, AdvancesWithTheVirtualClockAndCanBeSet) {
    boot("Europe/Paris");
    auto& queue = platform::MainQueue::shared();
    queue.setNow(queue.now() + 90 * NSEC_PER_SEC);
    EXPECT_EQ(format("HH:mm:ss", foundation::NSDate::date()), "09:42:30");
    WallClock::shared().setLocalTime(23, 59);
    EXPECT_EQ(format("HH:mm:ss", foundation::NSDate::date()), "23:59:00");
    queue.setNow(queue.now() + 61 * NSEC_PER_SEC);
    EXPECT_EQ(format("yyyy-MM-dd HH:mm:ss", foundation::NSDate::date()), "2017-01-10 00:00:01");
    // Setting the time keeps the day the clock has reached.
    WallClock::shared().setLocalTime(8, 5);
    EXPECT_EQ(format("yyyy-MM-dd HH.mm", foundation::NSDate::date()), "2017-01-10 08.05");
    EXPECT_EQ(format("HH:mm", WallClock::shared().todayAt(22, 0)), "22:00");
}

TEST(WallClock, TakesTheDevicesClockFromItsFolder) {
    ScratchFolder root{"clock"};
    // The device set 22:30 Paris time when its virtual clock was at 5 s.
    auto anchor = WallClock::settingLocalTime(WallClock::defaultAnchor("Europe/Paris"),
                                              5 * NSEC_PER_SEC, 22, 30, "Europe/Paris");
    // The anchor must be in the folder before setUp is given that folder.
    WallClock::writeDeviceClock(root.string(), anchor);
    platform::Profile profile;
    profile.timeZone = "Europe/Paris";
    platform::setUp(profile, root.string(), "com.apple.springboard");
    // The anchor was set at 5 s, so 65 s is one minute later: 22:31.
    platform::MainQueue::shared().setNow(65 * NSEC_PER_SEC);
    EXPECT_EQ(format("yyyy-MM-dd HH:mm:ss", foundation::NSDate::date()), "2017-01-09 22:31:00");
}

// Kolkata is 5 h 30 min ahead, which turns 09:41 into 15:11. Text in single quotes is copied
// literally, and H is not padded.
TEST(DateFormatter, FormatsInItsZone) {
    boot("UTC");
    Date moment{505647660.0}; // 2017-01-09 09:41 UTC
    EXPECT_EQ(format("HH.mm", moment), "09.41");
    EXPECT_EQ(format("HH.mm", moment, "Asia/Kolkata"), "15.11");
    EXPECT_EQ(format("HH:mm", moment, "America/New_York"), "04:41");
    EXPECT_EQ(format("H:m 'at' h a", moment, "America/New_York"), "4:41 at 4 AM");
    EXPECT_EQ(format("d MMM yyyy", Date{505647660.0 + 182 * 86400.0}, "Europe/Paris"),
              "10 Jul 2017");
    // Needs rounding down; cutting towards zero would give 00.00.
    EXPECT_EQ(format("HH.mm", Date{-0.5}), "23.59"); // half a second before 2001 began
}

// 1e300 is finite but far beyond any calendar year, so a check for NaN and infinity alone would
// not catch it.
TEST(DateFormatter, AnswersNoneForNoDateOrOneBeyondTheCalendar) {
    boot("UTC");
    EXPECT_EQ(format("HH.mm", std::nullopt), "<none>");
    EXPECT_EQ(format("HH.mm", Date{NAN}), "<none>");
    EXPECT_EQ(format("HH.mm", Date{INFINITY}), "<none>");
    EXPECT_EQ(format("HH.mm", Date{1e300}), "<none>");
}

// Names are not treated as free paths: climbing out, an absolute path and the bare region "Europe"
// are all refused.
TEST(TimeZones, KnowOnlyTheZonesOfTheDatabase) {
    boot("UTC");
    const std::pair<const char*, bool> cases[] = {
        {"UTC", true},     {"Europe/Paris", true},      {"Nowhere/City", false},
        {"", false},       {"../../etc/passwd", false}, {"/usr/share/zoneinfo/UTC", false},
        {"Europe", false},
    };
    for (const auto& [name, known] : cases)
        EXPECT_EQ(NSTimeZone::isKnownName(name), known) << name;
    // An unknown zone does not stop the boot; the device falls back to UTC.
    boot("Nowhere/City");
    EXPECT_EQ(NSTimeZone::localTimeZone()->name(), "UTC");
}

TEST(TimeZones, LeaveTheProcessZoneAsItWas) {
    // Set before boot, and different from the device's zone, so that a leaked change would show.
    setenv("TZ", "America/Chicago", 1);
    boot("Asia/Tokyo");
    // Called only for its side effects, since formatting might touch TZ too.
    format("HH.mm", foundation::NSDate::date());
    EXPECT_STREQ(getenv("TZ"), "America/Chicago");
    unsetenv("TZ");
}

} // namespace
