// The Orlet plug-in's load-time routines. Its classes (the alert window, the listener) do their
// class-load work first, as the runtime loads classes before it runs an image's initializers; then
// the start-up routine runs.

#include "springboard/OrletAlert.h"
#include "springboard/tweak.h"

static void OrletImageClasses() {
    OrletAlert::registerClass();
    OrletActivatorLoad();
}

__attribute__((constructor(101))) static void OrletClassLoad() {
    objc::objc_loadImageClasses(&OrletImageClasses);
}

__attribute__((constructor)) static void OrletInitialize() {
    OrletStartup();
}
