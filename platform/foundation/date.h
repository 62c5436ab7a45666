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

// The local fields of a moment in `zone`; none for a moment that is not finite or lies beyond the
// years the system's calendar functions can represent.
std::optional<LocalTime> localTimeOf(Date moment, const NSTimeZone& zone);
// The moment whose local fields in `zone` are these (seconds taken as given). A local time that a
// daylight-saving change skips or repeats resolves the way the C library resolves it.
Date momentOf(const LocalTime& local, const NSTimeZone& zone);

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

// The device's control of its wall clock. The clock is kept as the moment it showed at one
// instant of the virtual clock, so a time set with `clock` reads back exactly, to the second.
class WallClock final {
public:
    struct Anchor {
        Date moment;
        std::int64_t virtualNanoseconds = 0;
        bool operator==(const Anchor&) const = default;
    };

    static WallClock& shared();

    Date now() const;
    // By default the clock showed 09:41 on 2017-01-09 in the device's zone at virtual instant 0.
    Anchor anchor() const;
    void setAnchor(Anchor anchor) { anchor_ = anchor; }
    // `clock HH:MM`: the clock shows HH:MM local time now, on the day it showed before.
    void setLocalTime(int hour, int minute);
    // The moment at HH:MM local time on the day the clock shows now.
    Date todayAt(int hour, int minute) const;
    // Back to the default start (a fresh device).
    void reset() { anchor_.reset(); }

private:
    std::optional<Anchor> anchor_;
};

// Registers NSTimeZone and NSDateFormatter with the runtime.
void registerDateClasses();

} // namespace foundation
