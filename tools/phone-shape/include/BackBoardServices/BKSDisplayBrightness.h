#pragma once

// BackBoardServices' brightness, which the phone's framework exports without a public header: a
// tweak declares it so.

#include "CoreFoundation/CoreFoundation.h"

extern "C" {

typedef struct __BKSDisplayBrightnessTransaction* BKSDisplayBrightnessTransactionRef;

BKSDisplayBrightnessTransactionRef BKSDisplayBrightnessTransactionCreate(CFAllocatorRef allocator);
void BKSDisplayBrightnessSet(float level, int mode);
}
