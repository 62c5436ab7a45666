#pragma once

// The Core Foundation names the platform's C functions pass around. A CF object is a runtime
// object; `CFRelease` ends what has an end of its own (a brightness transaction) and leaves the
// rest to their last reference.

#include "platform/runtime/objc.h"

#include <cstdint>

using CFTypeRef = objc::Id;
using CFAllocatorRef = const void*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// Ends a brightness transaction; a second release of the same one, or a release of none, changes
// nothing. Other objects are freed by their last reference, so for them this does nothing.
void CFRelease(const CFTypeRef& object);

using CFStringRef = objc::Id;
using CFStringEncoding = std::uint32_t;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

// A new string holding the text of `cString`, its owner to release it with CFRelease. None for no
// text, for an encoding other than these two, or for ASCII text with a byte past 127.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* cString,
                                      CFStringEncoding encoding);
