// The Orlet plug-in's load-time routines. The listener class does its class-load work first, as the
// runtime loads classes before it runs an image's initializers; then the start-up routine runs.

#include "springboard/tweak.h"

__attribute__((constructor(101))) static void OrletClassLoad() {
    OrletActivatorLoad();
}

__attribute__((constructor)) static void OrletInitialize() {
    OrletStartup();
}
