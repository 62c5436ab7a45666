#pragma once

// The battery the tests and the benchmarks read: 523 of 620 mAh, designed for 810, 9.45 °C, 321
// cycles, drawing 300 mA.

#include "platform/frameworks/services/battery_state.h"

frameworks::BatteryState exampleBattery();
