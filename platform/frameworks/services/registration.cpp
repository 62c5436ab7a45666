/*
 * Brings up the services group in one call, passing the profile to the two battery registrations
 * alone; the switches, display, Activator and system service are set up without it.
 */
#include "platform/frameworks/services/registration.h"

#include "platform/frameworks/services/activator.h"
#include "platform/frameworks/services/battery.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/frameworks/services/display_brightness.h"
#include "platform/frameworks/services/flipswitch.h"
#include "platform/frameworks/services/system_service.h"

namespace frameworks {

void registerServiceClasses(const platform::Profile& profile) {
    registerBatteryClasses(profile);
    registerBatterySaverClasses(profile);
    registerSwitchPanelClasses();
    resetDisplay();
    registerActivatorClasses();
    registerSystemServiceClasses();
}

} // namespace frameworks
