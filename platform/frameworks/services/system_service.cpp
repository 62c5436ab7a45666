/*
 * Turns Objective-C relaunch actions into messages for the device's process manager. An action
 * keeps its reason as a plain string until a list of actions is sent, when each relaunch in it
 * becomes its own message, in list order.
 */
#include "platform/frameworks/services/system_service.h"

#include "platform/foundation/service_messages.h"
#include "platform/foundation/value.h"

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

class RelaunchAction final : public objc::Object {
public:
    std::string reason;
};

// The service holds nothing of its own: every caller may have an instance.
Id sharedService(Id self, SEL) {
    auto cls = self.as<objc::ClassObject>();
    return cls ? cls->createInstance() : Id();
}

// The options and target URL are accepted but dropped; a reason that is not text is kept as an
// empty string.
Id relaunchAction(Id self, SEL, Id reason, unsigned long, Id) {
    auto cls = self.as<objc::ClassObject>();
    if (!cls) return Id();
    Id action = cls->createInstance();
    if (auto typed = action.as<RelaunchAction>())
        typed->reason = foundation::unbox(reason).textOr("");
    return action;
}

// Only a relaunch is carried out; any other action is ignored, as the device has no other.
void sendActions(Id, SEL, Id actions, Id) {
    const std::vector<Id>* list = foundation::objectsOf(actions);
    // A null list must stop here, since the loop dereferences it.
    if (!list) return;
    for (const Id& action : *list)
        if (auto relaunch = action.as<RelaunchAction>())
            platform::ServiceMessages::shared().send(
                kProcessManager, kRelaunchMessage,
                foundation::Value(foundation::Dictionary{{"reason", relaunch->reason}}));
}

} // namespace

void registerSystemServiceClasses() {
    auto& runtime = objc::Runtime::shared();
    objc::Class service = runtime.registerClass("FBSSystemService", "NSObject");
    runtime.defineClassMethod(service, "sharedService", &sharedService, "@@:");
    runtime.define(service, "sendActions:withResult:", &sendActions, "v@:@@");
    // The factory makes createInstance build a RelaunchAction; without it the casts above would
    // fail and nothing would be sent.
    objc::Class relaunch =
        runtime.registerClass("SBSRelaunchAction", "NSObject", objc::factoryFor<RelaunchAction>());
    runtime.defineClassMethod(relaunch, "actionWithReason:options:targetURL:", &relaunchAction,
                              "@@:@Q@");
}

} // namespace frameworks
