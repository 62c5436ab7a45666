/*
 * Converts moments, counted in seconds from 2001-01-01 UTC, to local calendar fields and back
 * through the C library; the formatter, the wall clock and the calendar methods all rest on those
 * two conversions. The wall clock is an anchor plus the virtual time the main queue has run since.
 * That anchor comes from a setting, from the device's clock file or from the default start. Asking
 * for the time does not read the file: reload has to be called to take it over.
 */
#include "platform/foundation/date.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/replace_file.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace foundation {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, both UTC.
constexpr std::int64_t kReferenceDateInUnixTime = 978307200;
// The device path starts with a slash, and joining an absolute path would discard the root, so
// relative_path strips the slash first.
std::filesystem::path clockPath(const std::string& deviceRoot) {
    return std::filesystem::path(deviceRoot) /
           std::filesystem::path(WallClock::kClockDevicePath).relative_path();
}

// Far beyond any date a device shows, well inside what the C library's calendar handles.
constexpr double kLargestMoment = 1e15;

// TZDIR is honoured as the C library does, so names are checked in the folder the conversions
// read. An empty value counts as unset.
std::string zoneDirectory() {
    const char* directory = std::getenv("TZDIR");
    return directory && *directory ? directory : "/usr/share/zoneinfo";
}

// The C library reads zones only through TZ, which is process-wide: each conversion sets it for
// its own duration, under a lock, and puts back what was there.
class ZoneScope {
public:
    // The lock is the first member, so it is taken before TZ is read and released after the
    // destructor has put TZ back. The old value is copied because setenv may invalidate the
    // pointer from getenv.
    explicit ZoneScope(const std::string& zone) : lock_(mutex()) {
        if (const char* previous = std::getenv("TZ")) previous_ = previous;
        // The leading colon makes the C library take the rest as the name of a zone file, not as a
        // rule string.
        setenv("TZ", (":" + zone).c_str(), 1);
        tzset();
    }
    ~ZoneScope() {
        // An absent TZ must be removed again, not set to empty: an empty TZ means UTC, an absent
        // one the system's default zone.
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    // The mutex is not recursive: opening a second scope on a thread that still holds one would
    // deadlock, so keep each scope around a single C library call.
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    std::lock_guard<std::mutex> lock_;
    std::optional<std::string> previous_;
};

// The width is a minimum and leaves out the sign: 7 at width 2 gives "07", 2017 at width 1 stays
// "2017", and -5 at width 3 gives "-005".
std::string padded(std::int64_t value, std::size_t width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Renders one run of a pattern letter, whose length picks the form: for January, M gives "1", MM
// "01", MMM "Jan" and MMMM "January". The month must lie in 1 to 12, since it indexes the table.
std::string field(char letter, std::size_t count, const LocalTime& local) {
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    // Midnight and noon both read 12 on a 12-hour clock: 0 gives 12, 12 gives 12, 13 gives 1.
    int hour12 = local.hour % 12 == 0 ? 12 : local.hour % 12;
    switch (letter) {
    case 'y':
        return count == 2 ? padded(local.year % 100, 2) : padded(local.year, count);
    case 'M':
        if (count >= 4) return months[local.month - 1];
        if (count == 3) return std::string(months[local.month - 1], 3);
        return padded(local.month, count);
    case 'd':
        return padded(local.day, count);
    case 'H':
        return padded(local.hour, count);
    case 'h':
        return padded(hour12, count);
    case 'm':
        return padded(local.minute, count);
    case 's':
        return padded(local.second, count);
    case 'a':
        return local.hour < 12 ? "AM" : "PM";
    default:
        // A letter with no meaning here comes out as it was written, so "EEE" stays "EEE".
        return std::string(count, letter);
    }
}

std::string render(const std::string& format, const LocalTime& local) {
    std::string out;
    // The loop header does not advance; each branch moves past what it consumed. "HH'h'mm" at
    // 09:41 goes through as a run of two, a quoted "h" and another run of two, giving "09h41".
    for (std::size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '\'') {
            std::size_t end = format.find('\'', i + 1);
            // Two quotes in a row stand for one quote character. Otherwise the text up to the
            // closing quote is copied, or up to the end of the format when none closes it.
            if (end == i + 1) {
                out += '\'';
            } else {
                out +=
                    format.substr(i + 1, (end == std::string::npos ? format.size() : end) - i - 1);
            }
            i = end == std::string::npos ? format.size() : end + 1;
            continue;
        }
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
            out += c;
            ++i;
            continue;
        }
        std::size_t count = 1;
        while (i + count < format.size() && format[i + count] == c)
            ++count;
        out += field(c, count, local);
        i += count;
    }
    return out;
}

// The name becomes part of a file path and of TZ, so a leading slash, two dots in a row and
// characters outside the listed set are refused before a file is opened. "Etc/GMT+5" passes.
bool plausibleZoneName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos)
        return false;
    for (char c : name) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '_' || c == '-' || c == '+';
        if (!allowed) return false;
    }
    return true;
}

} // namespace

bool NSTimeZone::isKnownName(std::string_view name) {
    if (!plausibleZoneName(name)) return false;
    std::ifstream file(zoneDirectory() + "/" + std::string(name), std::ios::binary);
    char magic[4] = {};
    // Compiled zone files begin with these four bytes. A missing file, a folder or a file that is
    // too short fails the read and counts as unknown.
    return file.read(magic, sizeof magic) && std::string_view(magic, 4) == "TZif";
}

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneWithName(std::string_view name) {
    if (!isKnownName(name)) return nullptr;
    auto zone = objc::make<NSTimeZone>("NSTimeZone");
    zone->name_ = std::string(name);
    return zone;
}

std::shared_ptr<NSTimeZone> NSTimeZone::localTimeZone() {
    if (auto zone = timeZoneWithName(platform::Environment::current().profile.timeZone))
        return zone;
    return objc::make<NSTimeZone>("NSTimeZone");
}

std::optional<LocalTime> localTimeOf(Date moment, std::string_view zone) {
    // Rounds down, not towards zero, so moments before 2001 land in the right second: -0.5 becomes
    // -1, which is 23:59:59 on 31 December 2000 in UTC.
    double seconds = std::floor(moment.sinceReferenceDate);
    // Must come before the cast, because converting a double that does not fit the integer type is
    // undefined.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLargestMoment) return std::nullopt;
    std::time_t unixTime = static_cast<std::time_t>(seconds) + kReferenceDateInUnixTime;
    std::tm broken{};
    {
        ZoneScope scope{std::string(zone)};
        if (!localtime_r(&unixTime, &broken)) return std::nullopt;
    }
    // The C library counts years from 1900 and months from 0; momentOf undoes both shifts.
    return LocalTime{std::int64_t{broken.tm_year} + 1900,
                     broken.tm_mon + 1,
                     broken.tm_mday,
                     broken.tm_hour,
                     broken.tm_min,
                     broken.tm_sec};
}

Date momentOf(const LocalTime& local, std::string_view zone) {
    std::tm broken{};
    broken.tm_year = static_cast<int>(local.year - 1900);
    broken.tm_mon = local.month - 1;
    broken.tm_mday = local.day;
    broken.tm_hour = local.hour;
    broken.tm_min = local.minute;
    broken.tm_sec = local.second;
    // A negative value leaves it to the C library to work out whether daylight saving applies on
    // that date.
    broken.tm_isdst = -1;
    std::time_t unixTime;
    {
        ZoneScope scope{std::string(zone)};
        unixTime = std::mktime(&broken);
    }
    return Date{static_cast<double>(unixTime - kReferenceDateInUnixTime)};
}

std::shared_ptr<NSDateFormatter> NSDateFormatter::new_() {
    return objc::make<NSDateFormatter>("NSDateFormatter");
}

void NSDateFormatter::setTimeZone(std::shared_ptr<NSTimeZone> zone) {
    zone_ = std::move(zone);
}

std::optional<std::string> NSDateFormatter::stringFromDate(std::optional<Date> date) const {
    if (!date) return std::nullopt;
    // With no zone set, the device's zone is looked up on each call, so the formatter follows a
    // later change of the profile.
    auto zone = zone_ ? zone_ : NSTimeZone::localTimeZone();
    auto local = localTimeOf(*date, zone->name());
    if (!local) return std::nullopt;
    return render(format_, *local);
}

Date NSDate::date() {
    return WallClock::shared().now();
}

WallClock& WallClock::shared() {
    static WallClock clock;
    return clock;
}

WallClock::Anchor WallClock::defaultAnchor(std::string_view zone) {
    return {momentOf({2017, 1, 9, 9, 41, 0}, zone), 0};
}

Date WallClock::momentAt(const Anchor& anchor, std::int64_t virtualNanoseconds) {
    // Subtracting as integers keeps the nanoseconds exact until the division. With an anchor of
    // 09:41:00 at instant 0, the instant 90,000,000,000 shows 09:42:30.
    std::int64_t elapsed = virtualNanoseconds - anchor.virtualNanoseconds;
    return Date{anchor.moment.sinceReferenceDate + static_cast<double>(elapsed) / 1e9};
}

WallClock::Anchor WallClock::settingLocalTime(const Anchor& current,
                                              std::int64_t virtualNanoseconds, int hour, int minute,
                                              std::string_view zone) {
    // The day is the one shown at this instant, not the anchor's: 20 hours after the default start
    // it is already 10 January. The fixed date stands in only when the moment cannot be broken
    // down.
    LocalTime today =
        localTimeOf(momentAt(current, virtualNanoseconds), zone).value_or(LocalTime{2017, 1, 9});
    today.hour = hour;
    today.minute = minute;
    today.second = 0;
    // Anchoring at the same instant makes the elapsed time zero, so the clock reads exactly
    // HH:MM:00 now.
    return {momentOf(today, zone), virtualNanoseconds};
}

WallClock::Anchor WallClock::anchor() const {
    // The default is worked out on each call and not stored, so until an anchor is set it follows
    // the profile's zone.
    return anchor_ ? *anchor_ : defaultAnchor(NSTimeZone::localTimeZone()->name());
}

Date WallClock::now() const {
    return momentAt(anchor(), platform::MainQueue::shared().now());
}

// Borrows the calculation of setLocalTime but keeps only the moment; the clock itself does not
// move.
Date WallClock::todayAt(int hour, int minute) const {
    std::int64_t now = platform::MainQueue::shared().now();
    return settingLocalTime(anchor(), now, hour, minute, NSTimeZone::localTimeZone()->name())
        .moment;
}

// Changes this process's anchor only; keeping it on the device takes a separate writeDeviceClock.
void WallClock::setLocalTime(int hour, int minute) {
    std::int64_t now = platform::MainQueue::shared().now();
    anchor_ = settingLocalTime(anchor(), now, hour, minute, NSTimeZone::localTimeZone()->name());
}

void WallClock::reload() {
    const std::string& root = platform::Environment::current().deviceRoot;
    // Replaces an anchor set earlier, even with none. If the file holds no clock, the exception
    // leaves the earlier anchor in place.
    anchor_ = root.empty() ? std::nullopt : readDeviceClock(root);
}

std::optional<WallClock::Anchor> WallClock::readDeviceClock(const std::string& deviceRoot) {
    std::filesystem::path path = clockPath(deviceRoot);
    std::optional<std::string> text = platform::readFileAtName(path, platform::kLargestStateFile);
    if (!text) return std::nullopt;
    return clockOfText(*text, path.string());
}

WallClock::Anchor WallClock::clockOfText(const std::string& text, const std::string& shown) {
    // With exceptions turned off, malformed text parses to a discarded value, which is no object,
    // so it raises the same error as a wrong shape.
    nlohmann::json clock = nlohmann::json::parse(text, nullptr, false);
    // The moment may be whole or fractional, but the instant must be written as an integer: 1.0 is
    // refused.
    if (!clock.is_object() || !clock.contains("moment") || !clock["moment"].is_number() ||
        !clock.contains("virtualNanoseconds") || !clock["virtualNanoseconds"].is_number_integer())
        throw std::runtime_error("the device's clock file " + shown + " holds no clock");
    return Anchor{Date{clock["moment"].get<double>()},
                  clock["virtualNanoseconds"].get<std::int64_t>()};
}

std::string WallClock::clockText(const Anchor& anchor) {
    nlohmann::json clock{{"moment", anchor.moment.sinceReferenceDate},
                         {"virtualNanoseconds", anchor.virtualNanoseconds}};
    return clock.dump(2) + "\n";
}

void WallClock::writeDeviceClock(const std::string& deviceRoot, const Anchor& anchor) {
    std::filesystem::path path = clockPath(deviceRoot);
    // A device root that has never held a clock may lack this folder.
    std::filesystem::create_directories(path.parent_path());
    platform::replaceFile(path, clockText(anchor));
}

namespace {

using objc::Id;
using objc::SEL;

// NSCalendar: a time of day on the device's clock and in its zone, by the units' flags.
constexpr unsigned long kYear = 1 << 2, kMonth = 1 << 3, kDay = 1 << 4, kHour = 1 << 5,
                        kMinute = 1 << 6, kSecond = 1 << 7;

Id currentCalendar(Id self, SEL) {
    // The receiver of a class method is the class itself, so a subclass gets an instance of its
    // own.
    return self.as<objc::ClassObject>()->createInstance();
}

std::optional<LocalTime> localOf(const Id& date) {
    Value given = unbox(date);
    if (!given.date()) return std::nullopt;
    return localTimeOf(*given.date(), NSTimeZone::localTimeZone()->name());
}

long componentFromDate(Id, SEL, unsigned long unit, Id date) {
    std::optional<LocalTime> local = localOf(date);
    if (!local) return 0;
    // The flag is compared whole, so one unit is answered per call: hour and minute together, 96,
    // match no case and give 0.
    switch (unit) {
    case kYear:
        return static_cast<long>(local->year);
    case kMonth:
        return local->month;
    case kDay:
        return local->day;
    case kHour:
        return local->hour;
    case kMinute:
        return local->minute;
    case kSecond:
        return local->second;
    default:
        return 0;
    }
}

Id dateBySettingHour(Id, SEL, long hour, long minute, long second, Id date, unsigned long) {
    std::optional<LocalTime> local = localOf(date);
    // Checked here because mktime would otherwise carry an hour of 24 over into the next day.
    if (!local || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return Id();
    local->hour = static_cast<int>(hour);
    local->minute = static_cast<int>(minute);
    local->second = static_cast<int>(second);
    return box(Value(momentOf(*local, NSTimeZone::localTimeZone()->name())));
}

} // namespace

// NSDate has to be registered before this runs, or its two methods are left out; the other classes
// are registered here.
void registerDateClasses() {
    auto& runtime = objc::Runtime::shared();
    // Dates are values (NSDate objects box a Date).
    if (objc::Class date = objc::objc_getClass("NSDate")) {
        runtime.defineClassMethod(
            date, "date", +[](Id, SEL) { return box(Value(NSDate::date())); }, "@@:");
        runtime.define(
            date, "timeIntervalSince1970",
            +[](Id self, SEL) -> double {
                const Value value = unbox(self);
                const Date* moment = value.date();
                // Shifts from the 2001 epoch to the 1970 one, so the reference date itself gives
                // 978307200.
                return moment ? moment->sinceReferenceDate + kReferenceDateInUnixTime : 0;
            },
            "d@:");
    }
    objc::Class calendar = runtime.registerClass("NSCalendar", "NSObject");
    runtime.defineClassMethod(calendar, "currentCalendar", &currentCalendar, "@@:");
    runtime.define(calendar, "component:fromDate:", &componentFromDate, "q@:Q@");
    runtime.define(calendar, "dateBySettingHour:minute:second:ofDate:options:", &dateBySettingHour,
                   "@@:qqq@Q");
    objc::Class zone =
        runtime.registerClass("NSTimeZone", "NSObject", objc::factoryFor<NSTimeZone>());
    runtime.defineClassMethod(
        zone, "localTimeZone", +[](Id, SEL) -> Id { return NSTimeZone::localTimeZone(); }, "@@:");
    objc::Class formatter =
        runtime.registerClass("NSDateFormatter", "NSObject", objc::factoryFor<NSDateFormatter>());
    runtime.define(
        formatter, "setTimeZone:",
        +[](Id self, SEL, Id zone) {
            // An object that is no zone leaves the formatter without one, which puts it back on
            // the device's zone.
            objc::receiverAs<NSDateFormatter>(self)->setTimeZone(zone.as<NSTimeZone>());
        },
        "v@:@");
    runtime.define(
        formatter, "setDateFormat:",
        +[](Id self, SEL, Id format) {
            objc::receiverAs<NSDateFormatter>(self)->setDateFormat(unbox(format).textOr(""));
        },
        "v@:@");
    runtime.define(
        formatter, "stringFromDate:",
        +[](Id self, SEL, Id date) -> Id {
            const Value value = unbox(date);
            const Date* moment = value.date();
            auto text = objc::receiverAs<NSDateFormatter>(self)->stringFromDate(
                moment ? std::optional<Date>(*moment) : std::nullopt);
            return text ? box(Value(*text)) : Id();
        },
        "@@:@");
}

} // namespace foundation
