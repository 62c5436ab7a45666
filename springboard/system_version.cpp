/*
 * Asks UIKit for the version on every call, caching nothing.
 */
#include "springboard/system_version.h"

#include "platform/uikit/UIDevice.h"

float systemVersion() {
    return UIDevice::currentDevice()->systemVersion().floatValue();
}
