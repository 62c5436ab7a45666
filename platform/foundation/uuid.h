#pragma once

// `CFUUIDCreate` and `CFUUIDCreateString`: version-4 UUIDs, written upper case in the 36-character
// 8-4-4-4-12 form by libuuid.
//
// Inside a device the random bits come from a generator seeded with the device's seed and the
// process's bundle, so the same script makes the same UUIDs every run, and two processes of one
// device make different ones. Outside a device they are libuuid's own random UUIDs.

#include "platform/foundation/cf_types.h"

#include <array>
#include <cstdint>

using CFUUIDRef = objc::Id;

// A new UUID object (class "__NSConcreteUUID").
CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
// Its text as an NSString; none for none or an object that is no UUID.
objc::Id CFUUIDCreateString(CFAllocatorRef allocator, const CFUUIDRef& uuid);

namespace foundation {

class UUIDObject final : public objc::Object {
public:
    std::array<std::uint8_t, 16> bytes{};
};

// Starts this process's generator afresh from the environment's profile and bundle, and registers
// the UUID class.
void registerUUIDClasses();

} // namespace foundation
