#include "springboard/tweak.h"

void LongLook_adjustBrightness(Id, SEL, Id) {}

IMP orig_viewWillLayoutSubviews;
void hook_viewWillLayoutSubviews(Id self, SEL _cmd) {
    orig_viewWillLayoutSubviews.call<void>(self, _cmd);
}
