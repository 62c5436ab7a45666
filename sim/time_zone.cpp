/*
 * Looks zone names up as files in the zone database and converts a local time by switching the
 * process's TZ around one `mktime` call. TZ belongs to the whole process, so no other thread may
 * use the environment or local time during a conversion.
 */
#include "sim/time_zone.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

namespace sim {
namespace {

// Unix time of 2001-01-01 00:00 UTC: 11323 days of 86400 seconds.
constexpr double referenceDateUnix = 978307200;

std::filesystem::path zoneDatabase() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? folder : "/usr/share/zoneinfo";
}

// Sets TZ for the life of this object: the C library reads zones only through it.
class ZoneScope final {
public:
    explicit ZoneScope(const std::string& zone) {
        // Copied into a string, because the `setenv` below may invalidate the pointer `getenv`
        // gave.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~ZoneScope() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::optional<std::string> previous_;
};

} // namespace

bool TimeZone::exists(std::string_view name) {
    if (name == "UTC") return true;
    if (name.empty() || name.front() == '/') return false;
    std::filesystem::path relative(name);
    // Dot parts could lead out of the database folder, as "../x" would.
    for (const std::filesystem::path& part : relative)
        if (part == ".." || part == ".") return false;
    std::error_code error;
    // With `error` passed, a failed look-up answers false instead of throwing.
    return std::filesystem::is_regular_file(zoneDatabase() / relative, error);
}

double TimeZone::referenceSeconds(const std::string& zone, int year, int month, int day, int hour,
                                  int minute) {
    ZoneScope scope(zone);
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // A negative value makes `mktime` work out from the zone's rules whether summer time applies.
    local.tm_isdst = -1;
    return static_cast<double>(std::mktime(&local)) - referenceDateUnix;
}

} // namespace sim
