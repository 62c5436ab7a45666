/*
 * Answers questions about the device from the current environment's profile, read again on each
 * call, so the one shared object keeps no copy that could go stale.
 */
#include "platform/uikit/UIDevice.h"

#include "platform/foundation/environment.h"

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static auto device = std::make_shared<UIDevice>();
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
