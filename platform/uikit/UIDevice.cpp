#include "platform/uikit/UIDevice.h"

#include "platform/foundation/environment.h"
#include "platform/uikit/registration.h"

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static std::shared_ptr<UIDevice> device;
    // Made again in a process set up since: an object of an earlier process's class answers no
    // messages.
    if (!device || (objc::objc_getClass(className) && !device->liveClass()))
        device = uikit::instanceOf<UIDevice>();
    return device;
}

foundation::Value UIDevice::systemVersion() const {
    return foundation::Value(platform::Environment::current().profile.systemVersion);
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
    // The match is exact: a profile idiom other than "pad" counts as a phone.
    return platform::Environment::current().profile.idiom == "pad" ? UIUserInterfaceIdiomPad
                                                                   : UIUserInterfaceIdiomPhone;
}

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineDeviceMethods(objc::Class device) {
    defineClass(
        device, "currentDevice", +[](Id, SEL) -> Id { return UIDevice::currentDevice(); }, "@@:");
    define(
        device, "systemVersion",
        +[](Id self, SEL) { return foundation::box(receiver<UIDevice>(self)->systemVersion()); },
        "@@:");
    define(
        device, "userInterfaceIdiom",
        +[](Id self, SEL) -> long { return receiver<UIDevice>(self)->userInterfaceIdiom(); },
        "q@:");
}

} // namespace uikit
