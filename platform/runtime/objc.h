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

#include "objc/runtime.h"

#include <cstdint>
#include <map>
#include <vector>

namespace objc {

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

struct Method {
    IMP imp;
    std::string types;
    // Added or replaced by a plug-in, not the system's own.
    bool addedAtRunTime = false;
};

// Every platform object. Its class can change at run time (`object_setClass`).
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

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
    // The `dealloc` a plug-in gave its class, as the class answered when the object was made:
    // what the object keeps in its indexed ivars is freed even after a restart retired the class.
    IMP runTimeDealloc_;

    friend class ClassObject;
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
    // Allocated as a pair and not yet registered.
    bool beingMade_ = false;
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
    // Runs an image's class-load work (`objc_loadImageClasses`); loads may nest.
    void loadImageClasses(void (*classLoad)());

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
    // How many images' class-load work is running.
    int imageClassLoads_ = 0;
};

[[noreturn]] void raiseUnrecognizedSelector(const Id& receiver, SEL sel);
// Raises for a receiver that has no method for `sel`, unless the receiver is a class the restarted
// system no longer has: that answers none, as a class the system lacks does.
void missingMethod(const Id& receiver, Class cls, SEL sel);

template <class R> R neutralAnswer() {
    if constexpr (!std::is_void_v<R>) return R{};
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
