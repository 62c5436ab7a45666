#include "springboard/system_version.h"

#include "UIKit/UIDevice.h"

float systemVersion() {
    return objc::UIDevice::currentDevice().systemVersion().floatValue();
}
