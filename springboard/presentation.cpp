#include "springboard/tweak.h"

bool shouldShowBanner = false;

void OrletAction(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {}
