/*
 * Keeps listeners in the order they register and sends one event to each of them. Registration
 * fills two lists in step: one holds the objects to message, the other the name and class that
 * callers can inspect. Setting up the classes empties both.
 */
#include "platform/frameworks/services/activator.h"

#include "platform/foundation/value.h"
#include "platform/frameworks/classes.h"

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

void registerListenerForName(Id, SEL, Id listener, Id name) {
    // A name that is no text registers as an empty one, and a name used twice gives two entries,
    // so both listeners get the event.
    std::string text = foundation::unbox(name).textOr("");
    registered().push_back(Listener{text, listener});
    records().push_back(ListenerRecord{text, objc::class_getName(objc::object_getClass(listener))});
}

} // namespace

const std::vector<ListenerRecord>& activatorListeners() {
    return records();
}

void sendActivatorEvent() {
    // One event object is made per call and shared by all listeners.
    Id event = newInstanceOf("LAEvent");
    for (const Listener& listener : registered())
        objc::msgSend<void>(listener.listener,
                            "activator:receiveEvent:", sharedInstanceOf("LAActivator"), event);
}

void registerActivatorClasses() {
    registered().clear();
    records().clear();
    auto& runtime = objc::Runtime::shared();
    objc::Class activator = runtime.registerClass("LAActivator", "NSObject");
    runtime.defineClassMethod(activator, "sharedInstance", &sharedInstanceMethod, "@@:");
    runtime.define(activator, "registerListener:forName:", &registerListenerForName, "v@:@@");
    runtime.registerClass("LAEvent", "NSObject");
}

} // namespace frameworks
