/*
 * Holds the process's application object and its interface orientation in two function-local
 * statics, and answers them to C++ callers and to messages sent through the runtime. The
 * registered methods forward to the static C++ ones, so both paths read the same storage. The two
 * orientation getters share one number and cannot disagree.
 */
#include "platform/uikit/UIApplication.h"

#include "platform/uikit/registration.h"

namespace {
// Built on first use, so a caller running during static initialisation still finds it constructed.
// It is an empty Id until setSharedApplication stores one.
objc::Id& application() {
    static objc::Id shared;
    return shared;
}

// Kept as a long because the setter accepts numbers outside the enum; the cast happens only when a
// getter reads it.
long& interfaceOrientation() {
    static long orientation = UIInterfaceOrientationPortrait;
    return orientation;
}
} // namespace

namespace uikit {

using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineApplicationMethods(objc::Class application) {
    defineClass(
        application, "sharedApplication",
        +[](Id, SEL) { return UIApplication::sharedApplication(); }, "@@:");
    define(
        application, "statusBarOrientation",
        +[](Id, SEL) -> long { return UIApplication::statusBarOrientation(); }, "q@:");
    define(
        application, "activeInterfaceOrientation",
        +[](Id, SEL) -> long { return UIApplication::activeInterfaceOrientation(); }, "q@:");
}

} // namespace uikit

objc::Id UIApplication::sharedApplication() {
    return application();
}

void UIApplication::setSharedApplication(objc::Id object) {
    application() = std::move(object);
}

UIInterfaceOrientation UIApplication::activeInterfaceOrientation() {
    return static_cast<UIInterfaceOrientation>(interfaceOrientation());
}

UIInterfaceOrientation UIApplication::statusBarOrientation() {
    return static_cast<UIInterfaceOrientation>(interfaceOrientation());
}

void UIApplication::setInterfaceOrientation(long orientation) {
    interfaceOrientation() = orientation;
}
