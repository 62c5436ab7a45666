#include "springboard/schedule.h"

#include "platform/foundation/date.h"
#include "springboard/settings.h"
#include "springboard/state.h"

#include <optional>

using foundation::NSDate;
using foundation::NSDateFormatter;
using foundation::NSTimeZone;
using foundation::Value;

namespace {

// A schedule end that is missing, or is not a date at all, has no time of day: it reads as
// midnight.
std::optional<foundation::Date> scheduleDate(const Value& value) {
    if (const foundation::Date* date = value.date()) return *date;
    return std::nullopt;
}

// The local time of day as the number "HH.mm" reads as (07:05 is 7.05); 0 for no date. Minutes
// never reach 100, so these numbers order times of day as (hour, minute) does.
float timeOfDay(const NSDateFormatter& formatter, std::optional<foundation::Date> date) {
    std::optional<std::string> text = formatter.stringFromDate(date);
    return text ? Value(*text).floatValue() : 0.0f;
}

} // namespace

bool darkModeAlert() {
    const std::int64_t darkMode = orlet::state.settings.darkMode;
    if (darkMode == 1) return true;
    if (darkMode != 2) return false;

    std::optional<foundation::Date> from = scheduleDate(readPreferences().objectForKey("fromDate"));
    foundation::Date now = NSDate::date();
    std::optional<foundation::Date> till = scheduleDate(readPreferences().objectForKey("tillDate"));
    auto formatter = NSDateFormatter::new_();
    formatter->setTimeZone(NSTimeZone::localTimeZone());
    formatter->setDateFormat("HH.mm");

    float start = timeOfDay(*formatter, from);
    float current = timeOfDay(*formatter, now);
    float end = timeOfDay(*formatter, till);
    if (start > end) return !(current < start && current > end); // the dark period spans midnight
    return start <= current && current <= end;
}
