#pragma once

// Low Power Mode and the display's brightness, as every control and command of the plug-in
// changes them.

#include "BackBoardServices/BKSDisplayBrightness.h"
#include "objc/runtime.h"

// `_CDBatterySaver batterySaver`, looked up afresh; none on a system without it.
objc::Id batterySaver();
bool lowPowerModeOn();
// Reads the mode and sets 1 when it was 0, otherwise 0.
void toggleLowPowerMode();

// Up to 8.0 the screen's own setter; later systems set the brightness under `transaction`, opened
// when there is none. Answers whether the transaction was used.
bool setBrightness(float value, BKSDisplayBrightnessTransactionRef& transaction);
// A slider's change: its changes share `transaction` while the finger stays on it, and the first
// change after the finger lifts ends it.
void setBrightnessFromSlider(const objc::Id& slider,
                             BKSDisplayBrightnessTransactionRef& transaction);
