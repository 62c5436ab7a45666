#pragma once

// The device's wall clock, time zones from the system's time zone database, and a date formatter.
//
// The device lives on a fixed day: the clock starts at 09:41 local time on 2017-01-09 in the
// device's zone and advances with the virtual clock of the main queue, so the same script reads the
// same times on every run. `clock HH:MM` moves it to another time of day.

#include "platform/foundation/value.h"
#include "platform/runtime/objc.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A zone of the system's time zone database ("UTC", "Europe/Paris"…).
class NSTimeZone final : public objc::Object {
public:
    // The device's zone (its profile's); UTC when the profile names no zone the system knows.
    static std::shared_ptr<NSTimeZone> localTimeZone();
    // None when the database has no zone of that name.
    static std::shared_ptr<NSTimeZone> timeZoneWithName(std::string_view name);
    static bool isKnownName(std::string_view name);

    const std::string& name() const { return name_; }

private:
    std::string name_ = "UTC";
};

// A moment broken down into its local calendar fields in one zone.
struct LocalTime {
    std::int64_t year = 2001;
    int month = 1; // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local fields of a moment in the zone of that name; none for a moment that is not finite or
// lies beyond the years the system's calendar functions can represent.
std::optional<LocalTime> localTimeOf(Date moment, std::string_view zone);
// The moment whose local fields in the zone of that name are these. A local time that a
// daylight-saving change skips or repeats resolves the way the C library resolves it.
Date momentOf(const LocalTime& local, std::string_view zone);

class NSDateFormatter final : public objc::Object {
public:
    // `[NSDateFormatter new]`: the local time zone, an empty format.
    static std::shared_ptr<NSDateFormatter> new_();

    void setTimeZone(std::shared_ptr<NSTimeZone> zone);
    // Pattern letters: yyyy, MM, M, dd, d, HH, H, hh, h, mm, m, ss, s and a (AM/PM); text in single
    // quotes, and every other character, is copied as it stands.
    void setDateFormat(std::string format) { format_ = std::move(format); }

    // None for no date, or for a moment the calendar cannot represent.
    std::optional<std::string> stringFromDate(std::optional<Date> date) const;

private:
    std::shared_ptr<NSTimeZone> zone_;
    std::string format_;
};

class NSDate final {
public:
    // `[NSDate date]`: the device's wall clock now.
    static Date date();
};

// The device's wall clock in this process. The clock is kept as the moment it showed at one
// instant of the virtual clock (its anchor), so a time set with `clock` reads back exactly, to the
// second. The device keeps the anchor in its folder, so every process reads the same clock.
class WallClock final {
public:
    struct Anchor {
        Date moment;
        std::int64_t virtualNanoseconds = 0;
        bool operator==(const Anchor&) const = default;
    };

    static WallClock& shared();

    Date now() const;
    Anchor anchor() const;
    void setAnchor(Anchor anchor) { anchor_ = anchor; }
    // The clock shows HH:MM local time now, on the day it showed before.
    void setLocalTime(int hour, int minute);
    // The moment at HH:MM local time on the day the clock shows now.
    Date todayAt(int hour, int minute) const;
    // Takes the device's clock from its folder; without one, the default start.
    void reload();

    // The rules of the clock, for the device that sets it. Without a setting the clock shows 09:41
    // on 2017-01-09 in the device's zone at virtual instant 0.
    static Anchor defaultAnchor(std::string_view zone);
    static Date momentAt(const Anchor& anchor, std::int64_t virtualNanoseconds);
    // The anchor that makes the clock show HH:MM at `virtualNanoseconds`, on the day it shows then.
    static Anchor settingLocalTime(const Anchor& current, std::int64_t virtualNanoseconds, int hour,
                                   int minute, std::string_view zone);
    // The device's clock file; none when there is none. Raises std::runtime_error for a file that
    // holds no clock.
    static std::optional<Anchor> readDeviceClock(const std::string& deviceRoot);
    static void writeDeviceClock(const std::string& deviceRoot, const Anchor& anchor);
    // The clock file's device path and its text, for a writer that reaches the device's files
    // its own way; `clockOfText` raises as readDeviceClock does, naming the file `shown`.
    static constexpr const char* kClockDevicePath = "/.device/clock.json";
    static std::string clockText(const Anchor& anchor);
    static Anchor clockOfText(const std::string& text, const std::string& shown);

private:
    std::optional<Anchor> anchor_;
};

// Registers NSTimeZone and NSDateFormatter with the runtime.
void registerDateClasses();

} // namespace foundation
