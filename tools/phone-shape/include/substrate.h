#pragma once

// Cydia Substrate's method hook, as a tweak for the phone declares it.

#include "objc/objc.h"

extern "C" void MSHookMessageEx(Class _class, SEL message, IMP hook, IMP* old);
