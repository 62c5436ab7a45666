#pragma once

// The object runtime as a plug-in sees it: what `<objc/runtime.h>` and `<objc/message.h>` give a
// tweak on the phone, in C++. An object is reached only through its handle, `objc::Id` (what `id`
// is on the phone), and only by messages; classes are looked up by name and made at run time as
// class pairs.
//
// A message to none answers none, NO or 0 (`R{}`); a selector the receiver does not answer raises;
// an implementation called through another signature raises too, so a mismatch is never undefined
// behaviour.

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace objc {

class Object;
class ClassObject;
using Class = ClassObject*;

using BOOL = bool;
constexpr BOOL YES = true;
constexpr BOOL NO = false;

// What the runtime and the system raise. A plug-in catches it as `catch (...)`, as C++ code on
// the phone catches an Objective-C exception; the system's own code reads its name and reason.
class NSException : public std::runtime_error {
public:
    NSException(std::string name, const std::string& reason);
    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }

private:
    std::string name_;
    std::string reason_;
};

struct Selector {
    std::string name;
};
using SEL = const Selector*;

// Interned: the same name always gives the same selector.
SEL sel_registerName(std::string_view name);
inline const char* sel_getName(SEL sel) {
    return sel ? sel->name.c_str() : "<null selector>";
}

// A strong, nullable reference to any object: `id`.
class Id {
public:
    Id() = default;
    Id(std::nullptr_t) {}
    // The system's own objects enter the runtime here; a plug-in's objects are made by messages.
    template <class T>
    requires std::is_base_of_v<Object, T> Id(std::shared_ptr<T> object)
        : object_(std::move(object)) {}
    Id(Class cls);

    Object* get() const { return object_.get(); }
    Object* operator->() const { return object_.get(); }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const Id& other) const { return object_ == other.object_; }

    // The system's view of the object as one of its own C++ types; none when it is of another.
    // A plug-in has no such type: it sends messages.
    template <class T>
    requires std::is_base_of_v<Object, T> std::shared_ptr<T> as()
    const { return std::dynamic_pointer_cast<T>(object_); }
    const std::shared_ptr<Object>& shared() const { return object_; }

private:
    std::shared_ptr<Object> object_;
};

// A weak reference: does not keep the object alive and reads as none once it is gone.
class WeakId {
public:
    WeakId() = default;
    WeakId(const Id& object) : object_(object.shared()) {}
    Id lock() const { return Id(object_.lock()); }

private:
    std::weak_ptr<Object> object_;
};

// A method implementation: a plain function `R (*)(Id self, SEL _cmd, Args...)` kept with its C++
// signature, so that a call through another signature is caught.
class IMP {
public:
    IMP() = default;
    IMP(std::nullptr_t) {}
    template <class R, class... A>
    IMP(R (*function)(Id, SEL, A...))
        : function_(reinterpret_cast<void (*)()>(function)),
          signature_(&typeid(R(*)(Id, SEL, A...))) {}

    explicit operator bool() const { return function_ != nullptr; }
    bool operator==(const IMP& other) const { return function_ == other.function_; }
    const std::type_info* signature() const { return signature_; }

    // Calls the implementation; raises when it is none or has another signature.
    template <class R, class... A> R call(Id self, SEL cmd, A... args) const {
        using Function = R (*)(Id, SEL, A...);
        check(typeid(Function), cmd);
        return reinterpret_cast<Function>(function_)(std::move(self), cmd, std::move(args)...);
    }

private:
    void check(const std::type_info& wanted, SEL cmd) const;

    void (*function_)() = nullptr;
    const std::type_info* signature_ = nullptr;
};

// ---- Blocks.

// A block: an object that can be called, made from any C++ callable. A message that takes a block
// takes it as an `Id`; the receiver calls it as a `Block` of the signature it expects, and a block
// of another signature (or none) does nothing and answers R{}.
Id makeBlockObject(std::shared_ptr<const void> function, const std::type_info& signature);
const void* blockFunction(const Id& block, const std::type_info& signature);

template <class Signature> class Block;
template <class R, class... A> class Block<R(A...)> : public Id {
public:
    Block() = default;
    Block(std::nullptr_t) {}
    explicit Block(Id block) : Id(std::move(block)) {}
    template <class F>
    requires(std::is_invocable_r_v<R, F&, A...> && !std::is_base_of_v<Id, std::decay_t<F>>)
        Block(F function)
        : Id(makeBlockObject(std::make_shared<const std::function<R(A...)>>(std::move(function)),
                             typeid(R(A...)))) {}

    R operator()(A... args) const {
        auto* function =
            static_cast<const std::function<R(A...)>*>(blockFunction(*this, typeid(R(A...))));
        if (!function || !*function) {
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        return (*function)(std::move(args)...);
    }
};

// ---- The runtime's C functions.

Class objc_getClass(std::string_view name);
inline Class NSClassFromString(std::string_view name) {
    return objc_getClass(name);
}
Class object_getClass(const Id& object);
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
// A new class and its metaclass, with `extraBytes` of storage in each instance
// (`object_getIndexedIvars`); none when the name is taken. Methods added before
// `objc_registerClassPair` are part of the class as it is made; after, they are changes made at
// run time.
Class objc_allocateClassPair(Class superclass, std::string_view name, std::size_t extraBytes);
void objc_registerClassPair(Class cls);
// The metaclass: class methods are added to it.
Class objc_getMetaClass(std::string_view name);
BOOL class_addMethod(Class cls, SEL sel, IMP imp, std::string_view types);
BOOL class_respondsToSelector(Class cls, SEL sel);
// The storage an instance of a class pair was made with; none for an object without any.
void* object_getIndexedIvars(const Id& object);
// Runs `classLoad`, an image's class-load work, as the phone's runtime attaches an image's own
// classes and categories when it loads the image, before the image's initializers run. What it
// makes is part of the system as the image found it, not a change made at run time: a class pair
// registered inside is one of the image's classes (not among those created at run time), and a
// method added inside to a registered class belongs to one of the image's categories (not among
// the hooks). Replacing a method inside is still a hook.
void objc_loadImageClasses(void (*classLoad)());
// Replaces `sel` for `cls` (and the subclasses that do not override it); `previous` receives what
// `cls` answered before, its inherited implementation when it had none of its own. A missing class
// or selector changes nothing.
void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* previous);

// The same question as `isKindOfClass:` and `respondsToSelector:`, for any object.
BOOL isKindOfClass(const Id& object, Class cls);
BOOL respondsToSelector(const Id& object, SEL sel);

// ---- Messages.

// The implementation `receiver` (not none) answers `sel` with, from its class or, for a message
// to super, from `superclass`. Raises for a selector it does not answer; none for a class the
// restarted system no longer has, which answers nothing.
IMP lookUpImplementation(const Id& receiver, SEL sel);
IMP lookUpSuperImplementation(const Id& receiver, Class superclass, SEL sel);

namespace detail {

// A proxy travels as the handle it is; every other argument as itself.
template <class T> using Sent = std::conditional_t<std::is_base_of_v<Id, T>, Id, T>;
template <class T> decltype(auto) sent(T&& value) {
    if constexpr (std::is_base_of_v<Id, std::decay_t<T>>)
        return Id(value);
    else
        return std::forward<T>(value);
}
// `super` is false for a plain message, true for one to `superclass`'s implementation.
template <class R, class... A>
R send(const Id& receiver, bool super, Class superclass, SEL sel, A&&... args) {
    if constexpr (std::is_base_of_v<Id, R> && !std::is_same_v<R, Id>) {
        return R(send<Id>(receiver, super, superclass, sel, std::forward<A>(args)...));
    } else {
        if (!receiver) {
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        IMP imp = super ? lookUpSuperImplementation(receiver, superclass, sel)
                        : lookUpImplementation(receiver, sel);
        if (!imp) {
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        return imp.template call<R, Sent<std::decay_t<A>>...>(receiver, sel,
                                                              sent(std::forward<A>(args))...);
    }
}

// A selector's name as a template argument, so each name is interned once.
template <std::size_t N> struct Name {
    char text[N];
    consteval Name(const char (&name)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = name[i];
    }
};

} // namespace detail

// `objc_msgSend`: typed by the answer `R` and the arguments as given.
// The arguments are taken by value, so that they may also be typed explicitly
// (`msgSend<void, Id, long>(…)`).
template <class R = void, class... A> R msgSend(const Id& receiver, SEL sel, A... args) {
    return detail::send<R>(receiver, false, nullptr, sel, std::move(args)...);
}
template <class R = void, class... A>
R msgSend(const Id& receiver, std::string_view selector, A... args) {
    return detail::send<R>(receiver, false, nullptr, sel_registerName(selector),
                           std::move(args)...);
}
// `objc_msgSendSuper`: the implementation `superclass` answers, as `[super …]` does.
template <class R = void, class... A>
R msgSendSuper(const Id& receiver, Class superclass, SEL sel, A... args) {
    return detail::send<R>(receiver, true, superclass, sel, std::move(args)...);
}

// A message by a selector named at compile time, interned on first use: what a proxy's method is.
template <detail::Name Selector, class R = void, class... A> R send(const Id& receiver, A... args) {
    static const SEL sel = sel_registerName(Selector.text);
    return detail::send<R>(receiver, false, nullptr, sel, std::move(args)...);
}
// The same, to a class by name (a class method): none when the system has no such class.
template <detail::Name Selector, class R = void, class... A>
R sendToClass(const char* className, A... args) {
    static const SEL sel = sel_registerName(Selector.text);
    return detail::send<R>(Id(objc_getClass(className)), false, nullptr, sel, std::move(args)...);
}

} // namespace objc
