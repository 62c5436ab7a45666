#pragma once

// The object runtime: reference-counted objects, classes registered by name with a method table
// keyed by interned selector, typed message sending, method replacement and run-time classes.
//
// A message to none answers none, NO or 0 (`R{}`); a selector the receiver does not answer raises
// NSException; calling an implementation through another signature raises NSException too, so a
// mismatch is never undefined behaviour.
//
// Classes live as long as the process, one per name, like selectors. A restart of the platform
// (`Runtime::reset`) retires them all; registering a name again revives the same class, so a class
// pointer cached across a restart stays valid and means the same class. Every object remembers the
// generation of its class: a message to an object made before the restart raises NSException
// instead of reaching methods registered for another C++ type.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace objc {

class Object;
class ClassObject;
using Class = ClassObject*;

using BOOL = bool;
constexpr BOOL YES = true;
constexpr BOOL NO = false;

// The platform's exception, raised by the runtime and by platform services.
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

// A strong, nullable reference to any platform object.
class Id {
public:
    Id() = default;
    Id(std::nullptr_t) {}
    template <class T>
    requires std::is_base_of_v<Object, T> Id(std::shared_ptr<T> object)
        : object_(std::move(object)) {}
    Id(Class cls);

    Object* get() const { return object_.get(); }
    Object* operator->() const { return object_.get(); }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const Id& other) const { return object_ == other.object_; }

    // The object as a C++ platform type, or none when it is none or of another type.
    template <class T> std::shared_ptr<T> as() const {
        return std::dynamic_pointer_cast<T>(object_);
    }
    const std::shared_ptr<Object>& shared() const { return object_; }

private:
    std::shared_ptr<Object> object_;
};

// The receiver of a message as the platform type its methods are written for; a receiver of
// another type raises NSInvalidArgumentException, naming the class when the type has one.
template <class T> std::shared_ptr<T> receiverAs(const Id& self) {
    auto typed = self.as<T>();
    if (!typed) {
        if constexpr (requires { T::className; })
            throw NSException("NSInvalidArgumentException",
                              std::string("receiver is not a ") + T::className);
        else
            throw NSException("NSInvalidArgumentException", "receiver of another type");
    }
    return typed;
}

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

    // Calls the implementation; raises NSException when it is none or has another signature.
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

struct Method {
    IMP imp;
    std::string types;
};

// Every platform object. Its class can change at run time (`object_setClass`).
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    Class isa() const { return isa_; }
    // The class, while it is of the generation this object was made in; none after a restart.
    Class liveClass() const;
    void setIsa(Class cls);
    Id self() { return Id(shared_from_this()); }

    // The extra bytes a run-time class asked for when its pair was allocated.
    std::vector<std::byte>& extraBytes() { return extraBytes_; }

private:
    static constexpr std::uint64_t noGeneration = UINT64_MAX;

    Class isa_ = nullptr;
    std::uint64_t classGeneration_ = noGeneration;
    std::vector<std::byte> extraBytes_;
};

using Factory = std::shared_ptr<Object> (*)();

class ClassObject final : public Object {
public:
    const std::string& name() const { return name_; }
    Class superclass() const { return superclass_; }
    bool isMetaClass() const { return meta_ == nullptr; }
    Class metaClass() const { return meta_.get(); }
    bool createdAtRunTime() const { return createdAtRunTime_; }
    // Registered or allocated since the last restart; a retired class has no methods.
    bool isLive() const { return generation_ != 0; }
    std::uint64_t generation() const { return generation_; }

    const Method* ownMethod(SEL sel) const;
    const Method* lookUp(SEL sel) const;
    bool isSubclassOf(Class other) const;

    // A new instance of this class: the C++ object its nearest factory makes, with this class.
    Id createInstance();

private:
    friend class Runtime;
    void retire();

    std::string name_;
    Class superclass_ = nullptr;
    std::shared_ptr<ClassObject> meta_; // none for a metaclass
    Factory factory_ = nullptr;
    std::size_t extraBytes_ = 0;
    bool registered_ = false;
    bool createdAtRunTime_ = false;
    std::uint64_t generation_ = 0; // 0 once retired
    std::map<SEL, Method> methods_;
};

inline Class Object::liveClass() const {
    return isa_ && isa_->generation() == classGeneration_ ? isa_ : nullptr;
}

inline void Object::setIsa(Class cls) {
    isa_ = cls;
    classGeneration_ = cls && cls->isLive() ? cls->generation() : noGeneration;
}

// What was changed in the runtime, in order, for `show hooks`.
struct ChangeRecord {
    std::string className;
    std::string selector;
    std::string kind; // "replace" or "add"
    std::string types;
    bool classMethod = false;
};

class Runtime {
public:
    static Runtime& shared();

    // Forgets every class, method and record (a fresh process). Classes are retired, not freed.
    void reset();

    // Registers a class of the platform; `factory` makes its C++ instances (inherited when none).
    Class registerClass(std::string_view name, std::string_view superclass,
                        Factory factory = nullptr);
    Class registerClass(std::string_view name, Class superclass, Factory factory = nullptr);
    // Adds an implementation without recording it: the platform's own methods.
    void define(Class cls, std::string_view selector, IMP imp, std::string_view types);
    void defineClassMethod(Class cls, std::string_view selector, IMP imp, std::string_view types);

    Class lookUp(std::string_view name) const;
    Class allocateClassPair(Class superclass, std::string_view name, std::size_t extraBytes);
    void registerClassPair(Class cls);
    bool addMethod(Class cls, SEL sel, IMP imp, std::string_view types, bool record);
    void hookMessage(Class cls, SEL sel, IMP replacement, IMP* previous);

    const std::vector<ChangeRecord>& changes() const { return changes_; }
    std::vector<std::string> classesCreatedAtRunTime() const;

private:
    Runtime();
    Class makeClass(std::string_view name, Class superclass, Factory factory, bool atRunTime);
    Class liveClassNamed(std::string_view name) const;

    std::uint64_t generation_ = 0;
    // Every class ever made, live or retired; never erased.
    std::map<std::string, std::shared_ptr<ClassObject>, std::less<>> classes_;
    std::vector<std::string> createdAtRunTime_;
    std::vector<ChangeRecord> changes_;
};

[[noreturn]] void raiseUnrecognizedSelector(const Id& receiver, SEL sel);
// Raises for a receiver that has no method for `sel`, unless the receiver is a class the restarted
// system no longer has: that answers none, as a class the system lacks does.
void missingMethod(const Id& receiver, Class cls, SEL sel);

template <class R> R neutralAnswer() {
    if constexpr (!std::is_void_v<R>) return R{};
}

inline Class object_getClass(const Id& object) {
    return object ? object->isa() : nullptr;
}
Class objc_getClass(std::string_view name);
inline Class NSClassFromString(std::string_view name) {
    return objc_getClass(name);
}
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
Class objc_allocateClassPair(Class superclass, std::string_view name, std::size_t extraBytes);
void objc_registerClassPair(Class cls);
BOOL class_addMethod(Class cls, SEL sel, IMP imp, std::string_view types);
BOOL class_respondsToSelector(Class cls, SEL sel);
// Replaces `sel` for `cls` (and the subclasses that do not override it); `previous` receives what
// `cls` answered before, its inherited implementation when it had none of its own. A missing class
// or selector changes nothing.
void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* previous);

BOOL isKindOfClass(const Id& object, Class cls);
BOOL respondsToSelector(const Id& object, SEL sel);

// Typed message sending.
template <class R = void, class... A> R msgSend(const Id& receiver, SEL sel, A... args) {
    if (!receiver) return neutralAnswer<R>();
    Class cls = receiver->liveClass();
    const Method* method = cls ? cls->lookUp(sel) : nullptr;
    if (!method) {
        missingMethod(receiver, cls, sel);
        return neutralAnswer<R>();
    }
    return method->imp.template call<R, A...>(receiver, sel, std::move(args)...);
}

template <class R = void, class... A>
R msgSend(const Id& receiver, std::string_view selector, A... args) {
    return msgSend<R, A...>(receiver, sel_registerName(selector), std::move(args)...);
}

// Sends to the implementation `superclass` answers, as `[super …]` does.
template <class R = void, class... A>
R msgSendSuper(const Id& receiver, Class superclass, SEL sel, A... args) {
    if (!receiver) return neutralAnswer<R>();
    Class cls = receiver->liveClass();
    const Method* method = cls && superclass ? superclass->lookUp(sel) : nullptr;
    if (!method) {
        missingMethod(receiver, cls, sel);
        return neutralAnswer<R>();
    }
    return method->imp.template call<R, A...>(receiver, sel, std::move(args)...);
}

// A C++ platform type's instance of its registered class.
template <class T> std::shared_ptr<T> make(std::string_view className) {
    Class cls = objc_getClass(className);
    if (!cls)
        throw NSException("NSInternalInconsistencyException",
                          "class " + std::string(className) + " is not on this system");
    Id object = cls->createInstance();
    auto typed = object.as<T>();
    if (!typed)
        throw NSException("NSInternalInconsistencyException",
                          "class " + std::string(className) + " makes another C++ type");
    return typed;
}

template <class T> Factory factoryFor() {
    return [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); };
}

} // namespace objc
