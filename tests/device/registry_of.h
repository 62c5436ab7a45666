#pragma once

// What a device's registry tool prints for the one query the device's software makes, run as the
// gauge runs it; a run that does not end with status 0 fails the test.

#include "sim/device/device.h"
#include "testing/battery_device.h"

#include <gtest/gtest.h>
#include <string>

inline std::string registryOf(const sim::Device& device) {
    std::string tool = device.root().hostPath("/usr/sbin/ioreg").string();
    ProgramRun run = runProgram({tool, "-rd1", "-c", "AppleARMPMUCharger"});
    EXPECT_EQ(run.status, 0);
    return run.out;
}
