/*
 * Gives the battery registration an empty body: the profile goes unread and nothing is registered.
 */
#include "platform/frameworks/battery.h"

namespace frameworks {

void registerBatteryClasses(const platform::Profile&) {}

} // namespace frameworks
