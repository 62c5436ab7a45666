#pragma once

// The Core Foundation functions a plug-in calls: strings, the notification centres, the
// preferences service, UUIDs and CFRelease. A CF object is an object of the runtime, held by its
// handle, so each `…Ref` below is an `objc::Id`; `CFRelease` ends what has an end of its own (a
// brightness transaction) and leaves the rest to their last reference.

#include "objc/runtime.h"

#include <cstdint>

using CFTypeRef = objc::Id;
using CFStringRef = objc::Id;
using CFDictionaryRef = objc::Id;
using CFPropertyListRef = objc::Id;
using CFUUIDRef = objc::Id;
using CFAllocatorRef = const void*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

using CFIndex = long;
using CFStringEncoding = std::uint32_t;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

// Ends a brightness transaction; a second release of the same one, or a release of none, changes
// nothing. Other objects are freed by their last reference, so for them this does nothing.
void CFRelease(const CFTypeRef& object);

// ---- Strings.

// A new string holding the text, its owner to release it with CFRelease. None for no text, for
// an encoding other than ASCII and UTF-8, or for ASCII text with a byte past 127.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
// A string of a literal, as `CFSTR("…")` makes one.
inline CFStringRef CFSTR(const char* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// ---- Notification centres: Darwin's and the distributed one. A posting goes to every process of
// the device, this one included; each observer of its name runs on the main queue.

struct __CFNotificationCenter;
using CFNotificationCenterRef = __CFNotificationCenter*;
using CFNotificationCallback = void (*)(CFNotificationCenterRef center, void* observer,
                                        CFStringRef name, const void* object,
                                        CFDictionaryRef userInfo);

enum CFNotificationSuspensionBehavior : long {
    CFNotificationSuspensionBehaviorDrop = 1,
    CFNotificationSuspensionBehaviorCoalesce = 2,
    CFNotificationSuspensionBehaviorHold = 3,
    CFNotificationSuspensionBehaviorDeliverImmediately = 4,
};

CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter();
CFNotificationCenterRef CFNotificationCenterGetDistributedCenter();
void CFNotificationCenterAddObserver(CFNotificationCenterRef center, const void* observer,
                                     CFNotificationCallback callback, CFStringRef name,
                                     const void* object, long suspensionBehavior);
void CFNotificationCenterPostNotification(CFNotificationCenterRef center, CFStringRef name,
                                          const void* object, CFDictionaryRef userInfo,
                                          bool deliverImmediately);

// ---- Preferences: each application identifier is one property list of the user's preferences.

// The value of `key`; none when the domain has none.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// Sets `key` (none removes it) until the domain is synchronized.
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
// Writes what waits for the domain; answers whether the file is in place.
bool CFPreferencesAppSynchronize(CFStringRef applicationID);

// ---- UUIDs: version 4, written upper case in the 36-character 8-4-4-4-12 form.

CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
// Its text as an NSString; none for none or an object that is no UUID.
CFStringRef CFUUIDCreateString(CFAllocatorRef allocator, const CFUUIDRef& uuid);
