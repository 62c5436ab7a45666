#pragma once

// The display's brightness as BackBoardServices sets it: a transaction is created, the brightness
// set under it, and the transaction ended with CFRelease. The device records every transaction,
// so a script can see that none is left open.

#include "CoreFoundation/CoreFoundation.h"

using BKSDisplayBrightnessTransactionRef = CFTypeRef;

// A new, open transaction.
BKSDisplayBrightnessTransactionRef BKSDisplayBrightnessTransactionCreate(CFAllocatorRef allocator);
// Sets the main screen's brightness (clamped to 0…1; not a number changes nothing). `mode` is not
// used.
void BKSDisplayBrightnessSet(float level, int mode);
