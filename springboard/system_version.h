#pragma once

// The running system's version as every branch of the plug-in tests it: `systemVersion` of the
// current device, read with `floatValue` (so "9.3.5" is 9.3 and "10" is 10.0).
float systemVersion();
