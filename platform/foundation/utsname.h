#pragma once

// `uname`, as the plug-ins call it: orlet/utsname.h. The device's record is filled from its
// profile (utsname.cpp).

#include "orlet/utsname.h"
