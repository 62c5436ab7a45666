#pragma once

// `dlopen` for a path on the device, as the plug-ins call it: orlet/dlfcn.h (dlfcn.cpp).

#include "orlet/dlfcn.h"
