#pragma once

// The display's brightness as BackBoardServices sets it: a transaction is created, the brightness
// set under it, and the transaction ended with CFRelease. The device records every transaction,
// so a script can see that none is left open.

#include "platform/foundation/cf_types.h"

#include <cstdint>

using BKSDisplayBrightnessTransactionRef = objc::Id;

// A new, open transaction.
BKSDisplayBrightnessTransactionRef BKSDisplayBrightnessTransactionCreate(CFAllocatorRef allocator);
// Sets the main screen's brightness (clamped to 0…1; not a number changes nothing). `mode` is not
// used.
void BKSDisplayBrightnessSet(float level, int mode);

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
