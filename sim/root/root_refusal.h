#pragma once

// What the device's folder and its packages refuse: a folder the device must not use, a device
// path that leads out of it, a package that is no sound package for the device.

#include "sim/errors.h"

namespace sim {

class RootRefusal : public Refusal {
public:
    using Refusal::Refusal;
};

} // namespace sim
