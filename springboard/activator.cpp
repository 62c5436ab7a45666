#include "platform/foundation/value.h"
#include "springboard/state.h"
#include "springboard/tweak.h"

namespace {

// `activator:receiveEvent:`: the same request as SpringBoard's low-power alert. The event is not
// marked as handled.
void OrletActivator_receiveEvent(Id, SEL, Id, Id) {
    orlet::state.shouldShowBanner = true;
    OrletAction();
}

} // namespace

void OrletActivatorLoad() {
    auto& runtime = objc::Runtime::shared();
    objc::Class cls = objc::objc_getClass("OrletActivator");
    if (!cls) {
        cls = runtime.registerClass("OrletActivator", "NSObject");
        runtime.define(cls, "activator:receiveEvent:", &OrletActivator_receiveEvent, "v@:@@");
    }
    // Activator keeps the listener; the plug-in holds no reference of its own.
    Id activator = objc::msgSend<Id>(Id(objc::objc_getClass("LAActivator")), "sharedInstance");
    objc::msgSend<void>(activator, "registerListener:forName:", cls->createInstance(),
                        foundation::CFSTR("com.brennix.OrletActivator"));
}
