// UIKit's classes in the runtime, superclasses first. Each class's source defines the methods that
// plug-ins send by name or replace; each implementation forwards to the C++ object's typed member.

#include "platform/uikit/UIKitMethods.h"

#include "platform/foundation/environment.h"
#include "platform/uikit/RemoteViewHost.h"
#include "platform/uikit/RemoteViewService.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/registration.h"

namespace uikit {

// Registers a class before its subclasses, because a superclass is given by handle or by name and
// has to exist by then. The methods are defined on the handle that registration returns.
void registerViewClasses() {
    auto& runtime = objc::Runtime::shared();
    objc::Class responder = runtime.registerClass("UIResponder", "NSObject");
    defineApplicationMethods(runtime.registerClass("UIApplication", responder));
    registerViewControllerClass();
    objc::Class view =
        runtime.registerClass(UIView::className, responder, objc::factoryFor<UIView>());
    defineViewMethods(view);
    defineViewWindowMethod(view);
    // The gesture classes are registered later; this method needs them when it is called, not when
    // it is defined.
    defineViewGestureMethod(view);
    defineWindowMethods(registerClass<UIWindow>(UIView::className));
    defineLabelMethods(registerClass<UILabel>(UIView::className));
    defineImageViewMethods(registerClass<UIImageView>(UIView::className));
    defineScrollViewMethods(registerClass<UIScrollView>(UIView::className));
    objc::Class backdrop = registerClass<_UIBackdropView>(UIView::className);
    defineBackdropMethods(backdrop);
    defineBackdropSettingsMethods(registerClass<_UIBackdropViewSettings>("NSObject"));
    // The profile comes from the current environment, which must therefore be set up before the
    // classes are registered.
    const platform::Profile& profile = platform::Environment::current().profile;
    // Both names share one C++ class. A name that the profile's system lacks stays unregistered
    // here, so code that looks the class up sees what that system would show.
    for (const char* name : {"SBChevronView", "SBUIChevronView"})
        if (platform::systemHasClass(profile, name))
            defineChevronMethods(
                runtime.registerClass(name, UIView::className, objc::factoryFor<ChevronView>()));
}

// Needs UIView from registerViewClasses. UIControl goes first, as the other four name it as their
// superclass.
void registerControlClasses() {
    objc::Class control = registerClass<UIControl>(UIView::className);
    defineButtonMethods(registerClass<UIButton>(UIControl::className));
    defineControlMethods(control);
    defineSliderMethods(registerClass<UISlider>(UIControl::className));
    defineSwitchMethods(registerClass<UISwitch>(UIControl::className));
    defineTextFieldMethods(registerClass<UITextField>(UIControl::className));
}

void registerGestureClasses() {
    objc::Class recognizer = registerClass<UIGestureRecognizer>("NSObject");
    // No methods are defined for the tap class here; it inherits those of the base class.
    registerClass<UITapGestureRecognizer>(UIGestureRecognizer::className);
    defineGestureMethods(recognizer);
    definePanGestureMethods(registerClass<UIPanGestureRecognizer>(UIGestureRecognizer::className));
}

void registerValueClasses() {
    objc::Class color = registerClass<UIColor>("NSObject");
    objc::Class font = registerClass<UIFont>("NSObject");
    objc::Class image = registerClass<UIImage>("NSObject");
    objc::Class screen = registerClass<UIScreen>("NSObject");
    defineColorMethods(color);
    defineFontMethods(font);
    defineImageMethods(image);
    defineScreenMethods(screen);
    defineDeviceMethods(registerClass<UIDevice>("NSObject"));
    registerLayerClass();
    // The base class is registered in a statement of its own because the mutable subclass,
    // registered inside the call below, names it as superclass.
    objc::Class attributed = registerClass<NSAttributedString>("NSObject");
    defineAttributedStringMethods(
        attributed, registerClass<NSMutableAttributedString>(NSAttributedString::className));
}

} // namespace uikit

// Starts the kit afresh: state kept outside the objects is reset first, so windows or animations
// of an earlier set-up do not carry over, and then the classes are registered. Views must come
// before controls, which name UIView as their superclass. The state of remote views is reset at
// the end.
void registerUIKitClasses() {
    uikit::resetWindows();
    uikit::resetScreen();
    uikit::resetAnimations();
    uikit::resetLayout();
    // The first turn after set-up therefore reports portrait as the orientation it came from.
    UIApplication::setInterfaceOrientation(UIInterfaceOrientationPortrait);
    uikit::registerValueClasses();
    uikit::registerViewClasses();
    uikit::registerControlClasses();
    uikit::registerGestureClasses();
    RemoteViewService::reset();
    RemoteViewHost::reset();
}
