#pragma once

// Local times in the device's time zone, read from the host's zone database.

#include <string>
#include <string_view>

namespace sim {

class TimeZone final {
public:
    // Whether the zone database knows `name` ("UTC", "Europe/Paris"…).
    static bool exists(std::string_view name);
    // The moment, in seconds from the platform's reference date 2001-01-01 UTC, whose local time
    // in `zone` is the given day and time of day.
    static double referenceSeconds(const std::string& zone, int year, int month, int day, int hour,
                                   int minute);
};

} // namespace sim
