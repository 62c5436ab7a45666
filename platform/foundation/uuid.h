#pragma once

// The UUIDs of `CFUUIDCreate` and `CFUUIDCreateString` (CoreFoundation/CoreFoundation.h): version
// 4, written upper case in the 36-character 8-4-4-4-12 form by libuuid.
//
// Inside a device the random bits come from a generator seeded with the device's seed and the
// process's bundle, so the same script makes the same UUIDs every run, and two processes of one
// device make different ones. Outside a device they are libuuid's own random UUIDs.

#include "platform/foundation/cf_types.h"
#include "platform/runtime/objc.h"

#include <array>
#include <cstdint>

namespace foundation {

class UUIDObject final : public objc::Object {
public:
    std::array<std::uint8_t, 16> bytes{};
};

// Starts this process's generator afresh from the environment's profile and bundle, and registers
// the UUID class.
void registerUUIDClasses();

} // namespace foundation
