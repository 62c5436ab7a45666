#pragma once

// The Core Foundation names the platform's C functions pass around. A CF object is a runtime
// object; `CFRelease` ends what has an end of its own (a brightness transaction) and leaves the
// rest to their last reference.

#include "platform/runtime/objc.h"

using CFTypeRef = objc::Id;
using CFAllocatorRef = const void*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// Ends a brightness transaction; a second release of the same one, or a release of none, changes
// nothing. Other objects are freed by their last reference, so for them this does nothing.
void CFRelease(const CFTypeRef& object);
