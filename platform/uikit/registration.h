#pragma once

// UIKit's own wiring between its sources: each class registers itself and its runtime methods,
// and resets its process-wide state, when the platform sets a process up. Not for plug-ins.

#include "platform/foundation/value.h"
#include "platform/runtime/objc.h"

#include <memory>
#include <string>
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
    return objc::receiverAs<T>(self);
}

template <class T> objc::Class registerClass(std::string_view superclass) {
    return objc::Runtime::shared().registerClass(T::className, superclass, objc::factoryFor<T>());
}

inline void define(objc::Class cls, std::string_view selector, objc::IMP imp,
                   std::string_view types) {
    objc::Runtime::shared().define(cls, selector, imp, types);
}

inline void defineClass(objc::Class cls, std::string_view selector, objc::IMP imp,
                        std::string_view types) {
    objc::Runtime::shared().defineClassMethod(cls, selector, imp, types);
}

// A type encoding with `R` standing for a CGRect.
inline std::string types(std::string_view pattern) {
    std::string out;
    for (char c : pattern)
        if (c == 'R')
            out += "{CGRect={CGPoint=dd}{CGSize=dd}}";
        else
            out += c;
    return out;
}

inline std::string textOf(const objc::Id& object) {
    return foundation::unbox(object).textOr("");
}

inline objc::Id boxText(const std::string& text) {
    return foundation::box(foundation::Value(text));
}

// The pass that a `setNeedsLayout` queues, once, on the main queue. Views only ask for it;
// UIWindow, which keeps the windows, sets it to its pass over all of them when a window first
// enrols.
using LayoutPass = void (*)();
void setLayoutPass(LayoutPass pass);

// Each class's runtime methods, defined in the class's own source.
void defineViewMethods(objc::Class view);
// A view's `window`, defined with the windows.
void defineViewWindowMethod(objc::Class view);
void defineLabelMethods(objc::Class label);
void defineControlMethods(objc::Class control);
void defineSliderMethods(objc::Class slider);
void defineSwitchMethods(objc::Class cls);
void defineTextFieldMethods(objc::Class cls);
void defineChevronMethods(objc::Class chevron);
void defineBackdropMethods(objc::Class backdrop);
void defineBackdropSettingsMethods(objc::Class settings);
void defineGestureMethods(objc::Class recognizer);
// A view's `addGestureRecognizer:`, defined with the recognisers.
void defineViewGestureMethod(objc::Class view);
void definePanGestureMethods(objc::Class pan);
void defineColorMethods(objc::Class color);
void defineFontMethods(objc::Class font);
void defineImageMethods(objc::Class image);
void defineScreenMethods(objc::Class screen);
void defineApplicationMethods(objc::Class application);
void defineButtonMethods(objc::Class button);
void defineScrollViewMethods(objc::Class scroll);
void defineImageViewMethods(objc::Class imageView);
void defineWindowMethods(objc::Class window);
void defineDeviceMethods(objc::Class device);
void defineAttributedStringMethods(objc::Class plain, objc::Class changing);
// CALayer, whose instances belong each to one view.
void registerLayerClass();

void registerViewClasses();
// UIViewController, under UIResponder.
void registerViewControllerClass();
void registerControlClasses();
void registerGestureClasses();
void registerValueClasses();
void resetWindows();
void resetScreen();
void resetAnimations();
void resetLayout();

} // namespace uikit
