#pragma once

// What the device refuses: a request out of place (booting twice, launching a running process,
// asking a process that is not running) or a battery it cannot read.

#include "sim/errors.h"

namespace sim {

class DeviceRefusal : public Refusal {
public:
    using Refusal::Refusal;
};

} // namespace sim
