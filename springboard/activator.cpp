#include "CoreFoundation/CFBridging.h"
#include "Foundation/NSObject.h"
#include "springboard/state.h"
#include "springboard/tweak.h"

namespace {

// The listener Activator is handed: a class of the plug-in's own, made at load.
class OrletActivator : public objc::NSObject {
public:
    static constexpr const char* className = "OrletActivator";
    using NSObject::NSObject;
};

// `activator:receiveEvent:`: the same request as SpringBoard's low-power alert. The event is not
// marked as handled.
void OrletActivator_receiveEvent(Id, SEL, Id, Id) {
    orlet::state.shouldShowBanner = true;
    OrletAction();
}

// The listener's class, made once per platform with its one method as part of it.
void makeListenerClass() {
    if (objc::objc_getClass(OrletActivator::className)) return;
    objc::Class cls = objc::objc_allocateClassPair(objc::objc_getClass(objc::NSObject::className),
                                                   OrletActivator::className, 0);
    if (!cls) return;
    objc::class_addMethod(cls, objc::sel_registerName("activator:receiveEvent:"),
                          &OrletActivator_receiveEvent, "v@:@@");
    objc::objc_registerClassPair(cls);
}

} // namespace

void OrletActivatorLoad() {
    makeListenerClass();
    Id listener = objc::alloc<OrletActivator>().init();
    // Activator keeps the listener; the plug-in holds no reference of its own.
    Id activator = objc::msgSend<Id>(Id(objc::objc_getClass("LAActivator")), "sharedInstance");
    objc::msgSend<void>(activator, "registerListener:forName:", listener,
                        objc::bridge(CFSTR("com.brennix.OrletActivator")));
}
