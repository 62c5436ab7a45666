#pragma once

// UIKit's own wiring between its sources: each class registers itself and its runtime methods,
// and resets its process-wide state, when the platform sets a process up. Not for plug-ins.

#include "platform/runtime/objc.h"

#include <memory>
#include <string_view>

namespace uikit {

// An instance of the class registered as `className`, or a bare T when the process has no such
// class (code running before the platform is set up).
template <class T> std::shared_ptr<T> instanceOf(std::string_view className = T::className) {
    if (objc::objc_getClass(className)) return objc::make<T>(className);
    return std::make_shared<T>();
}

// The C++ object of a message's receiver; raises NSException when it is of another type.
template <class T> std::shared_ptr<T> receiver(const objc::Id& self) {
    auto typed = self.as<T>();
    if (!typed)
        throw objc::NSException("NSInvalidArgumentException",
                                std::string("receiver is not a ") + T::className);
    return typed;
}

template <class T> objc::Class registerClass(std::string_view superclass) {
    return objc::Runtime::shared().registerClass(T::className, superclass, objc::factoryFor<T>());
}

void registerViewClasses();
void registerControlClasses();
void registerGestureClasses();
void registerValueClasses();
void resetWindows();
void resetScreen();
void resetAnimations();
void resetLayout();

} // namespace uikit
