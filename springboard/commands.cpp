#include "springboard/tweak.h"

void removeAlert(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {}

void powerSavingModeSwitch(CFNotificationCenterRef, void*, CFStringRef, const void*,
                           CFDictionaryRef) {}

void changeBrightness(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {}
