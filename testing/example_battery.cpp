/*
 * Builds the same fixed state on each call; 523 of 620 mAh rounds to its level of 84.
 */
#include "testing/example_battery.h"

frameworks::BatteryState exampleBattery() {
    frameworks::BatteryState state;
    state.level = 84;
    state.currentCapacity = 523;
    state.maxCapacity = 620;
    state.designCapacity = 810;
    state.amperage = -300;
    state.temperature = 945;
    state.cycles = 321;
    state.voltage = 3900;
    return state;
}
