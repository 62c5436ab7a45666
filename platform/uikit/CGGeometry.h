#pragma once

// The geometry is part of the public face; the stand-in's sources include it by this name too.
#include "CoreGraphics/CGGeometry.h"
