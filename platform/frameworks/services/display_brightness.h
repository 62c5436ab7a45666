#pragma once

// The display's brightness behind BackBoardServices' functions (BackBoardServices/
// BKSDisplayBrightness.h): the main screen's level and the transactions the device records.

#include "BackBoardServices/BKSDisplayBrightness.h"
#include "platform/foundation/cf_types.h"

#include <cstdint>

namespace frameworks {

struct BrightnessTransactions {
    std::int64_t created = 0;
    std::int64_t released = 0;
    std::int64_t open() const { return created - released; }
};

// The main screen's brightness, which every setter changes (clamped to 0…1).
double displayBrightness();
void setDisplayBrightness(double level);
const BrightnessTransactions& brightnessTransactions();
void resetDisplay();

} // namespace frameworks
