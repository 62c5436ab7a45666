#include "springboard/schedule.h"

#include "Foundation/NSDate.h"
#include "springboard/settings.h"
#include "springboard/state.h"

using foundation::Value;
using objc::NSDate;
using objc::NSDateFormatter;
using objc::NSString;
using objc::NSTimeZone;

namespace {

// A schedule end that is missing, or is not a date at all, has no time of day: it reads as
// midnight.
NSDate scheduleDate(const Value& value) {
    return value.date() ? NSDate(foundation::box(value)) : NSDate();
}

// The local time of day as the number "HH.mm" reads as (07:05 is 7.05); 0 for no date, whose text
// is none. Minutes never reach 100, so these numbers order times of day as (hour, minute) does.
float timeOfDay(const NSDateFormatter& formatter, const NSDate& date) {
    return formatter.stringFromDate(date).floatValue();
}

} // namespace

bool darkModeAlert() {
    const std::int64_t darkMode = orlet::state.settings.darkMode;
    if (darkMode == 1) return true;
    if (darkMode != 2) return false;

    NSDate from = scheduleDate(readPreferences().objectForKey("fromDate"));
    NSDate now = NSDate::date();
    NSDate till = scheduleDate(readPreferences().objectForKey("tillDate"));
    NSDateFormatter formatter = objc::new_<NSDateFormatter>();
    formatter.setTimeZone(NSTimeZone::localTimeZone());
    formatter.setDateFormat(NSString::stringWithUTF8String("HH.mm"));

    float start = timeOfDay(formatter, from);
    float current = timeOfDay(formatter, now);
    float end = timeOfDay(formatter, till);
    if (start > end) return !(current < start && current > end); // the dark period spans midnight
    return start <= current && current <= end;
}
