#include "platform/frameworks/services/activator.h"

#include "platform/foundation/value.h"

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

struct Listener {
    std::string name;
    Id listener;
};

std::vector<Listener>& registered() {
    static std::vector<Listener> listeners;
    return listeners;
}

std::vector<ListenerRecord>& records() {
    static std::vector<ListenerRecord> list;
    return list;
}

Id& sharedActivator() {
    static Id instance;
    return instance;
}

Id activatorInstance() {
    Id& instance = sharedActivator();
    if (!instance)
        if (objc::Class cls = objc::objc_getClass("LAActivator")) instance = cls->createInstance();
    return instance;
}

Id activatorSharedInstance(Id, SEL) {
    return activatorInstance();
}

void registerListenerForName(Id, SEL, Id listener, Id name) {
    std::string text = foundation::unbox(name).textOr("");
    registered().push_back(Listener{text, listener});
    records().push_back(ListenerRecord{text, objc::class_getName(objc::object_getClass(listener))});
}

} // namespace

const std::vector<ListenerRecord>& ActivatorControl::listeners() {
    return records();
}

void ActivatorControl::fireEvent() {
    Id event =
        objc::objc_getClass("LAEvent") ? objc::objc_getClass("LAEvent")->createInstance() : Id();
    for (const Listener& listener : registered())
        objc::msgSend<void>(listener.listener, "activator:receiveEvent:", activatorInstance(),
                            event);
}

void registerActivatorClasses() {
    registered().clear();
    records().clear();
    sharedActivator() = Id();
    auto& runtime = objc::Runtime::shared();
    objc::Class activator = runtime.registerClass("LAActivator", "NSObject");
    runtime.defineClassMethod(activator, "sharedInstance", &activatorSharedInstance, "@@:");
    runtime.define(activator, "registerListener:forName:", &registerListenerForName, "v@:@@");
    runtime.registerClass("LAEvent", "NSObject");
}

} // namespace frameworks
