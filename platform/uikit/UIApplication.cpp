#include "platform/uikit/UIApplication.h"

namespace {
objc::Id& application() {
    static objc::Id shared;
    return shared;
}
} // namespace

objc::Id UIApplication::sharedApplication() {
    return application();
}

void UIApplication::setSharedApplication(objc::Id object) {
    application() = std::move(object);
}

void registerUIKitClasses() {
    auto& runtime = objc::Runtime::shared();
    objc::Class responder = runtime.registerClass("UIResponder", "NSObject");
    runtime.registerClass("UIApplication", responder);
    runtime.registerClass("UIViewController", responder);
}
