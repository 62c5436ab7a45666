// Every part of the phone-shape runtime's C++ face, used as the plug-ins use it, so that the check
// instantiates each template a plug-in may reach (a header alone compiles only what it uses).
// Compiled by scripts/check-phone-shape, never run.

#include "BackBoardServices/BKSDisplayBrightness.h"
#include "CoreFoundation/CFBridging.h"
#include "CoreFoundation/CFLog.h"
#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/Foundation.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/format.h"
#include "Foundation/value.h"
#include "QuartzCore/CALayer.h"
#include "SpringBoardUI/SBUIChevronView.h"
#include "UIKit/UIKit.h"
#include "dispatch/dispatch.h"
#include "objc/runtime.h"
#include "orlet/dlfcn.h"
#include "orlet/utsname.h"
#include "substrate.h"

#include <string>

namespace {

// Who owns a message's answer, by its selector's family: the rule `Id` follows.
using objc::detail::Ownership;
using objc::detail::ownershipOf;
// These run at compile time because ownershipOf is constexpr, so a wrong classification stops the
// build. A family name counts only when the selector ends there or the next character is not a
// lower-case letter: in "allocWithZone:" the W after "alloc" passes.
static_assert(ownershipOf("alloc") == Ownership::Owned);
static_assert(ownershipOf("allocWithZone:") == Ownership::Owned);
static_assert(ownershipOf("new") == Ownership::Owned);
static_assert(ownershipOf("newValue") == Ownership::Owned);
static_assert(ownershipOf("copy") == Ownership::Owned);
static_assert(ownershipOf("copyWithZone:") == Ownership::Owned);
static_assert(ownershipOf("mutableCopy") == Ownership::Owned);
static_assert(ownershipOf("init") == Ownership::OwnedConsumingReceiver);
static_assert(ownershipOf("initWithFrame:") == Ownership::OwnedConsumingReceiver);
// Leading underscores are stripped before the match, so this is judged as "initWithSettings:".
static_assert(ownershipOf("_initWithSettings:") == Ownership::OwnedConsumingReceiver);
// The near misses: the "i" after "init", the "s" after "new" and the "r" after "copy" are
// lower-case, so each falls through to Borrowed and its answer gets retained.
static_assert(ownershipOf("initialize") == Ownership::Borrowed);
static_assert(ownershipOf("news") == Ownership::Borrowed);
static_assert(ownershipOf("copyright") == Ownership::Borrowed);
static_assert(ownershipOf("description") == Ownership::Borrowed);
static_assert(ownershipOf("setAlpha:") == Ownership::Borrowed);

// Filled by MSHookMessageEx in everything(). Until then they are empty, and calling an empty IMP
// does nothing or answers a default value.
objc::IMP previousLayout;
objc::IMP previousTitle;

void layoutSubviews(objc::Id self, objc::SEL cmd) {
    previousLayout.call<void>(self, cmd);
}

// Neither "title" nor "shared" is an owning family, so call retains the previous answer and the
// trampoline hands it on autoreleased.
objc::Id title(objc::Id self, objc::SEL cmd) {
    return previousTitle.call<objc::Id>(self, cmd);
}

// The trampoline has already traded the caller's reference for the one self holds. msgSendSuper
// retains the receiver once more for the superclass's init to consume, then adopts the answer, so
// the counts balance.
objc::Id initWithFrame(objc::Id self, objc::SEL, CGRect frame) {
    return objc::msgSendSuper<objc::Id>(self,
                                        objc::class_getSuperclass(objc::object_getClass(self)),
                                        objc::sel_registerName("initWithFrame:"), frame);
}

// Sends no superclass dealloc itself, since the trampoline does that after this returns. self is
// unretained here and its destructor releases nothing.
void dealloc(objc::Id self, objc::SEL) {
    delete *static_cast<std::string**>(objc::object_getIndexedIvars(self));
}

objc::BOOL tapped(objc::Id, objc::SEL, objc::UIView view, objc::BOOL animated) {
    return view && animated;
}

// Core Foundation calls this directly, with no trampoline in between, so the arguments arrive as
// raw references and are bridged by hand.
void observed(CFNotificationCenterRef, void*, CFStringRef name, const void*,
              CFDictionaryRef userInfo) {
    foundation::Value info = foundation::unbox(objc::bridge(userInfo));
    (void)objc::NSString(objc::bridge(name)).UTF8String();
    (void)info;
}

// Nothing calls this; naming each template here is enough to instantiate it, and the attribute
// keeps the compiler from warning.
[[maybe_unused]] void everything() {
    objc::Class view = objc::objc_getClass("UIView");
    objc::MSHookMessageEx(view, objc::sel_registerName("layoutSubviews"), &layoutSubviews,
                          &previousLayout);
    objc::MSHookMessageEx(objc::NSClassFromString("SBUIBannerItem"),
                          objc::sel_registerName("title"), &title, &previousTitle);

    objc::Class made = objc::objc_allocateClassPair(view, "OrletShapeView", sizeof(std::string*));
    objc::class_addMethod(made, objc::sel_registerName("initWithFrame:"), &initWithFrame,
                          "@@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    // class_addMethod passes added as true, which together with this selector makes the trampoline
    // finish with the superclass's dealloc. A hook passes false and must call the previous
    // implementation itself.
    objc::class_addMethod(made, objc::sel_registerName("dealloc"), &dealloc, "v@:");
    objc::class_addMethod(made, objc::sel_registerName("tapped:animated:"), &tapped, "c@:@c");
    objc::objc_registerClassPair(made);
    // The class of a class object is its metaclass, so this adds a class method.
    objc::class_addMethod(objc::object_getClass(objc::Id(made)), objc::sel_registerName("shared"),
                          &title, "@@:");

    objc::UIView shown = objc::alloc<objc::UIView>().initWithFrame(CGRectMake(0, 0, 10, 10));
    *static_cast<std::string**>(objc::object_getIndexedIvars(shown)) = new std::string("peer");
    objc::UILabel label = objc::alloc<objc::UILabel>().initWithFrame(CGRectZero);
    label.setText(objc::NSString::stringWithUTF8String(std::string("text")));
    shown.addSubview(label);
    // The weak reference does not keep the view alive; lock answers an owned reference, or an
    // empty Id once the view is gone, and messages to an empty Id answer defaults.
    objc::WeakId weak(shown);
    objc::Id again = weak.lock();
    objc::BOOL answered = objc::msgSend<objc::BOOL>(again, "tapped:animated:", shown, objc::YES);
    objc::msgSend(again, objc::sel_registerName("setNeedsLayout"));
    // The argument types decide the function type objc_msgSend is cast to. Without the CGFloat
    // cast an int would be passed where setAlpha: expects a floating-point value.
    objc::send<"setAlpha:">(again, CGFloat(answered ? 1 : 0));
    (void)objc::isKindOfClass(again, view);
    (void)objc::respondsToSelector(again, objc::sel_registerName("frame"));
    (void)objc::class_getName(objc::objc_getMetaClass("UIView"));

    // The block owns a heap copy of the lambda, so the captured view stays retained until the
    // block is disposed of.
    objc::Block<void()> done([shown] { shown.setHidden(objc::NO); });
    objc::Block<void(objc::BOOL)> finished([](objc::BOOL) {});
    // Covers handles in both directions: the argument is wrapped in a retained Id, and the answer
    // leaves autoreleased and is retained again by the caller.
    objc::Block<objc::Id(objc::Id)> echo([](objc::Id object) { return object; });
    done();
    finished(objc::YES);
    (void)echo(shown);
    objc::UIView::animateWithDuration(0.3, done, finished);

    // The lambda is moved to the heap and deleted after it runs, which keeps label retained until
    // then.
    dispatch_async(dispatch_get_main_queue(), [label] { label.setHidden(objc::YES); });
    // The delay is in nanoseconds: 0.5 * 1000000000 gives 500000000 as a double, cast to the
    // signed type dispatch_time takes.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, (std::int64_t)(0.5 * NSEC_PER_SEC)),
                   dispatch_get_main_queue(), [] {});
    // The predicate must have static storage and start at zero for libdispatch to run the work
    // once.
    static dispatch_once_t once;
    // The callable is passed by address without a heap copy, as dispatch_once returns only after
    // the work has finished.
    dispatch_once(&once, [] {});

    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr, &observed,
                                    CFSTR("com.brennix.orlet.shape"), nullptr,
                                    CFNotificationSuspensionBehaviorDeliverImmediately);
    CFNotificationCenterPostNotification(CFNotificationCenterGetDistributedCenter(),
                                         CFSTR("com.brennix.orlet.shape"), nullptr, nullptr, true);
    objc::NSString key = objc::NSString::stringWithUTF8String(std::string("key"));
    // A Copy function's answer is owned by the caller, and CFBridgingRelease hands that reference
    // to the Id.
    objc::Id stored = CFBridgingRelease(
        CFPreferencesCopyAppValue(objc::bridge<CFStringRef>(key), CFSTR("com.brennix.orlet")));
    (void)foundation::unbox(stored).integerValue();
    CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
    // Both Create calls answer owned references, so the string and the UUID each need their own
    // release.
    CFRelease(CFUUIDCreateString(kCFAllocatorDefault, uuid));
    CFRelease(uuid);
    BKSDisplayBrightnessTransactionRef transaction =
        BKSDisplayBrightnessTransactionCreate(kCFAllocatorDefault);
    BKSDisplayBrightnessSet(0.5f, 1);
    CFRelease(transaction);
    // With no further arguments the template's constraint fails and the plain C function is
    // called.
    CFLog(5, CFSTR("shape"));
    // Here the template is chosen and passes key as its raw id, which is what %@ needs.
    CFLog(5, CFSTR("%s %d %@"), "shape", 3, key);

    // Zeroed first, so every field is an empty string if uname fails.
    platform::utsname system{};
    platform::uname(&system);
    (void)platform::dlopen("/Library/MobileSubstrate/DynamicLibraries/ColorBanners.dylib",
                           RTLD_LAZY);
    foundation::Value preferences = foundation::dictionaryWithContentsOfFile(
        platform::stringByAppendingPathComponent(platform::NSHomeDirectory(), "Library"));
    objc::Id boxed = foundation::box(preferences.objectForKey("count").integerValue());
    (void)foundation::stringWithFormat("%@ %d", boxed, foundation::unbox(boxed).intValue());
}

} // namespace
