#pragma once

// `stringWithFormat:` as the plug-ins write it: Foundation/format.h, whose formatter the platform
// implements (format.cpp).

#include "Foundation/format.h"
