#pragma once

// The animation options are part of the public face.
#include "UIKit/UIKitTypes.h"
