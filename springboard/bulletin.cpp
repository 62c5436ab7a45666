#include "springboard/tweak.h"

IMP orig_sectionIconImageWithFormat;
Id hook_sectionIconImageWithFormat(Id self, SEL _cmd, int format) {
    return orig_sectionIconImageWithFormat.call<Id>(self, _cmd, format);
}

void dismissBanner(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) {}
