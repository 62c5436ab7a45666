// UIKit's classes in the runtime, superclasses first, with the methods that plug-ins send by name
// or replace. Each implementation forwards to the C++ object's typed member.

#include "platform/foundation/value.h"
#include "platform/platform.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/registration.h"

using objc::BOOL;
using objc::Id;
using objc::SEL;

namespace uikit {
namespace {

std::string textOf(const Id& object) {
    return foundation::unbox(object).textOr("");
}

Id boxText(const std::string& text) {
    return foundation::box(foundation::Value(text));
}

void define(objc::Class cls, std::string_view selector, objc::IMP imp, std::string_view types) {
    objc::Runtime::shared().define(cls, selector, imp, types);
}

void defineClass(objc::Class cls, std::string_view selector, objc::IMP imp,
                 std::string_view types) {
    objc::Runtime::shared().defineClassMethod(cls, selector, imp, types);
}

constexpr const char* rectType = "{CGRect={CGPoint=dd}{CGSize=dd}}";

std::string types(std::string_view pattern) {
    std::string out;
    for (char c : pattern)
        if (c == 'R')
            out += rectType;
        else
            out += c;
    return out;
}

void defineViewMethods(objc::Class view) {
    define(
        view, "initWithFrame:",
        +[](Id self, SEL, CGRect frame) -> Id {
            receiver<UIView>(self)->initWithFrame(frame);
            return self;
        },
        types("@@:R"));
    define(
        view, "layoutSubviews", +[](Id self, SEL) { receiver<UIView>(self)->layoutSubviews(); },
        "v@:");
    define(
        view, "setNeedsLayout", +[](Id self, SEL) { receiver<UIView>(self)->setNeedsLayout(); },
        "v@:");
    define(
        view, "layoutIfNeeded", +[](Id self, SEL) { receiver<UIView>(self)->layoutIfNeeded(); },
        "v@:");
    define(
        view, "frame", +[](Id self, SEL) { return receiver<UIView>(self)->frame(); }, types("R@:"));
    define(
        view,
        "setFrame:", +[](Id self, SEL, CGRect frame) { receiver<UIView>(self)->setFrame(frame); },
        types("v@:R"));
    define(
        view, "bounds", +[](Id self, SEL) { return receiver<UIView>(self)->bounds(); },
        types("R@:"));
    define(
        view, "setBounds:",
        +[](Id self, SEL, CGRect bounds) { receiver<UIView>(self)->setBounds(bounds); },
        types("v@:R"));
    define(
        view, "isHidden", +[](Id self, SEL) -> BOOL { return receiver<UIView>(self)->isHidden(); },
        "c@:");
    define(
        view,
        "setHidden:", +[](Id self, SEL, BOOL hidden) { receiver<UIView>(self)->setHidden(hidden); },
        "v@:c");
    define(
        view, "alpha", +[](Id self, SEL) { return receiver<UIView>(self)->alpha(); }, "d@:");
    define(
        view,
        "setAlpha:", +[](Id self, SEL, CGFloat alpha) { receiver<UIView>(self)->setAlpha(alpha); },
        "v@:d");
    define(
        view, "setBackgroundColor:",
        +[](Id self, SEL, Id color) {
            receiver<UIView>(self)->setBackgroundColor(color.as<UIColor>());
        },
        "v@:@");
    define(
        view, "addSubview:",
        +[](Id self, SEL, Id subview) { receiver<UIView>(self)->addSubview(subview.as<UIView>()); },
        "v@:@");
    define(
        view, "removeFromSuperview",
        +[](Id self, SEL) { receiver<UIView>(self)->removeFromSuperview(); }, "v@:");
    define(
        view, "superview", +[](Id self, SEL) -> Id { return receiver<UIView>(self)->superview(); },
        "@@:");
    define(
        view, "window", +[](Id self, SEL) -> Id { return receiver<UIView>(self)->window(); },
        "@@:");
    define(
        view, "setUserInteractionEnabled:",
        +[](Id self, SEL, BOOL enabled) {
            receiver<UIView>(self)->setUserInteractionEnabled(enabled);
        },
        "v@:c");
    define(
        view, "setAccessibilityIdentifier:",
        +[](Id self, SEL, Id identifier) {
            receiver<UIView>(self)->setAccessibilityIdentifier(textOf(identifier));
        },
        "v@:@");
    define(
        view, "addGestureRecognizer:",
        +[](Id self, SEL, Id recognizer) {
            receiver<UIView>(self)->addGestureRecognizer(recognizer.as<UIGestureRecognizer>());
        },
        "v@:@");
}

void defineLabelMethods(objc::Class label) {
    define(
        label, "text", +[](Id self, SEL) { return boxText(receiver<UILabel>(self)->text()); },
        "@@:");
    define(
        label,
        "setText:", +[](Id self, SEL, Id text) { receiver<UILabel>(self)->setText(textOf(text)); },
        "v@:@");
    define(
        label, "attributedText",
        +[](Id self, SEL) -> Id { return receiver<UILabel>(self)->attributedText(); }, "@@:");
    define(
        label, "setAttributedText:",
        +[](Id self, SEL, Id text) {
            receiver<UILabel>(self)->setAttributedText(text.as<NSAttributedString>());
        },
        "v@:@");
    define(
        label, "font", +[](Id self, SEL) -> Id { return receiver<UILabel>(self)->font(); }, "@@:");
    define(
        label, "setFont:",
        +[](Id self, SEL, Id font) { receiver<UILabel>(self)->setFont(font.as<UIFont>()); },
        "v@:@");
    define(
        label, "setTextColor:",
        +[](Id self, SEL, Id color) { receiver<UILabel>(self)->setTextColor(color.as<UIColor>()); },
        "v@:@");
}

void defineControlMethods(objc::Class control, objc::Class slider) {
    define(
        control, "addTarget:action:forControlEvents:",
        +[](Id self, SEL, Id target, SEL action, unsigned long events) {
            if (action) receiver<UIControl>(self)->addTarget(target, action->name, events);
        },
        "v@:@:Q");
    define(
        control, "sendActionsForControlEvents:",
        +[](Id self, SEL, unsigned long events) {
            receiver<UIControl>(self)->sendActionsForControlEvents(events);
        },
        "v@:Q");
    define(
        control, "isTracking",
        +[](Id self, SEL) -> BOOL { return receiver<UIControl>(self)->isTracking(); }, "c@:");
    define(
        slider, "value", +[](Id self, SEL) { return receiver<UISlider>(self)->value(); }, "f@:");
    define(
        slider,
        "setValue:", +[](Id self, SEL, float value) { receiver<UISlider>(self)->setValue(value); },
        "v@:f");
}

void defineChevronMethods(objc::Class chevron) {
    if (!chevron) return;
    define(
        chevron, "setState:animated:",
        +[](Id self, SEL, long state, BOOL animated) {
            receiver<ChevronView>(self)->setState(state, animated);
        },
        "v@:qc");
    define(
        chevron, "state", +[](Id self, SEL) { return receiver<ChevronView>(self)->state(); },
        "q@:");
    define(
        chevron, "setColor:",
        +[](Id self, SEL, Id color) { receiver<ChevronView>(self)->setColor(color.as<UIColor>()); },
        "v@:@");
}

void defineBackdropMethods(objc::Class backdrop, objc::Class settings) {
    define(
        backdrop, "initWithFrame:autosizesToFitSuperview:settings:",
        +[](Id self, SEL, CGRect frame, BOOL autosizes, Id with) -> Id {
            receiver<_UIBackdropView>(self)->initWithFrame(frame, autosizes,
                                                           with.as<_UIBackdropViewSettings>());
            return self;
        },
        types("@@:Rc@"));
    define(
        backdrop, "initWithSettings:",
        +[](Id self, SEL, Id with) -> Id {
            receiver<_UIBackdropView>(self)->initWithSettings(with.as<_UIBackdropViewSettings>());
            return self;
        },
        "@@:@");
    define(
        backdrop, "transitionToPrivateStyle:",
        +[](Id self, SEL, long style) {
            receiver<_UIBackdropView>(self)->transitionToPrivateStyle(style);
        },
        "v@:q");
    defineClass(
        settings, "settingsForPrivateStyle:",
        +[](Id, SEL, long style) -> Id {
            return _UIBackdropViewSettings::settingsForPrivateStyle(style);
        },
        "@@:q");
    define(
        settings, "initWithDefaultValues",
        +[](Id self, SEL) -> Id {
            receiver<_UIBackdropViewSettings>(self)->applyStyle(0);
            return self;
        },
        "@@:");
}

void defineGestureMethods(objc::Class recognizer, objc::Class pan) {
    define(
        recognizer, "initWithTarget:action:",
        +[](Id self, SEL, Id target, SEL action) -> Id {
            if (action) receiver<UIGestureRecognizer>(self)->initWithTarget(target, action->name);
            return self;
        },
        "@@:@:");
    define(
        recognizer, "state",
        +[](Id self, SEL) -> long { return receiver<UIGestureRecognizer>(self)->state(); }, "q@:");
    define(
        recognizer, "view",
        +[](Id self, SEL) -> Id { return receiver<UIGestureRecognizer>(self)->view(); }, "@@:");
    define(
        recognizer, "locationInView:",
        +[](Id self, SEL, Id view) {
            return receiver<UIGestureRecognizer>(self)->locationInView(view.as<UIView>().get());
        },
        "{CGPoint=dd}@:@");
    define(
        pan, "translationInView:",
        +[](Id self, SEL, Id view) {
            return receiver<UIPanGestureRecognizer>(self)->translationInView(
                view.as<UIView>().get());
        },
        "{CGPoint=dd}@:@");
}

void defineValueMethods(objc::Class color, objc::Class font, objc::Class image,
                        objc::Class screen) {
    defineClass(
        color, "colorWithRed:green:blue:alpha:",
        +[](Id, SEL, CGFloat r, CGFloat g, CGFloat b, CGFloat a) -> Id {
            return UIColor::colorWithRed(r, g, b, a);
        },
        "@@:dddd");
    defineClass(
        color, "colorWithWhite:alpha:",
        +[](Id, SEL, CGFloat white, CGFloat alpha) -> Id {
            return UIColor::colorWithWhite(white, alpha);
        },
        "@@:dd");
    defineClass(
        color, "clearColor", +[](Id, SEL) -> Id { return UIColor::clearColor(); }, "@@:");
    defineClass(
        font, "systemFontOfSize:",
        +[](Id, SEL, CGFloat size) -> Id { return UIFont::systemFontOfSize(size); }, "@@:d");
    defineClass(
        font, "boldSystemFontOfSize:",
        +[](Id, SEL, CGFloat size) -> Id { return UIFont::boldSystemFontOfSize(size); }, "@@:d");
    define(
        font, "pointSize", +[](Id self, SEL) { return receiver<UIFont>(self)->pointSize(); },
        "d@:");
    defineClass(
        image, "imageWithContentsOfFile:",
        +[](Id, SEL, Id path) -> Id { return UIImage::imageWithContentsOfFile(textOf(path)); },
        "@@:@");
    define(
        image, "imageWithRenderingMode:",
        +[](Id self, SEL, long mode) -> Id {
            return receiver<UIImage>(self)->imageWithRenderingMode(
                static_cast<UIImageRenderingMode>(mode));
        },
        "@@:q");
    define(
        image, "size", +[](Id self, SEL) { return receiver<UIImage>(self)->size(); },
        "{CGSize=dd}@:");
    define(
        image, "_imageScaledToProportion:interpolationQuality:",
        +[](Id self, SEL, CGFloat proportion, int quality) -> Id {
            return receiver<UIImage>(self)->imageScaledToProportion(proportion, quality);
        },
        "@@:di");
    defineClass(
        screen, "mainScreen", +[](Id, SEL) -> Id { return UIScreen::mainScreen(); }, "@@:");
    define(
        screen, "bounds", +[](Id self, SEL) { return receiver<UIScreen>(self)->bounds(); },
        types("R@:"));
    define(
        screen, "brightness", +[](Id self, SEL) { return receiver<UIScreen>(self)->brightness(); },
        "d@:");
    define(
        screen, "setBrightness:",
        +[](Id self, SEL, CGFloat brightness) {
            receiver<UIScreen>(self)->setBrightness(brightness);
        },
        "v@:d");
    define(
        screen, "scale", +[](Id self, SEL) { return receiver<UIScreen>(self)->scale(); }, "d@:");
}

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

} // namespace

void registerViewClasses() {
    auto& runtime = objc::Runtime::shared();
    objc::Class responder = runtime.registerClass("UIResponder", "NSObject");
    defineApplicationMethods(runtime.registerClass("UIApplication", responder));
    runtime.registerClass("UIViewController", responder);
    objc::Class view =
        runtime.registerClass(UIView::className, responder, objc::factoryFor<UIView>());
    defineViewMethods(view);
    registerClass<UIWindow>(UIView::className);
    defineLabelMethods(registerClass<UILabel>(UIView::className));
    registerClass<UIImageView>(UIView::className);
    registerClass<UIScrollView>(UIView::className);
    objc::Class backdrop = registerClass<_UIBackdropView>(UIView::className);
    defineBackdropMethods(backdrop, registerClass<_UIBackdropViewSettings>("NSObject"));
    const platform::Profile& profile = platform::Environment::current().profile;
    for (const char* name : {"SBChevronView", "SBUIChevronView"})
        if (platform::systemHasClass(profile, name))
            defineChevronMethods(
                runtime.registerClass(name, UIView::className, objc::factoryFor<ChevronView>()));
}

void registerControlClasses() {
    objc::Class control = registerClass<UIControl>(UIView::className);
    registerClass<UIButton>(UIControl::className);
    defineControlMethods(control, registerClass<UISlider>(UIControl::className));
}

void registerGestureClasses() {
    objc::Class recognizer = registerClass<UIGestureRecognizer>("NSObject");
    registerClass<UITapGestureRecognizer>(UIGestureRecognizer::className);
    defineGestureMethods(recognizer,
                         registerClass<UIPanGestureRecognizer>(UIGestureRecognizer::className));
}

void registerValueClasses() {
    objc::Class color = registerClass<UIColor>("NSObject");
    objc::Class font = registerClass<UIFont>("NSObject");
    objc::Class image = registerClass<UIImage>("NSObject");
    objc::Class screen = registerClass<UIScreen>("NSObject");
    defineValueMethods(color, font, image, screen);
    registerClass<NSAttributedString>("NSObject");
    registerClass<NSMutableAttributedString>(NSAttributedString::className);
}

} // namespace uikit
