#pragma once

// The runtime's C++ face for a build against the phone: the same surface platform/public's
// objc/runtime.h gives the plug-ins (`objc::Id`, `msgSend<R>`, `send<"sel">`, `Block`, `IMP` from
// typed functions, class pairs, MSHookMessageEx), written over the phone's C functions alone:
// libobjc's <objc/runtime.h> and <objc/message.h>, the blocks runtime and Substrate. It is what a
// phone build of the plug-ins has to write for itself. The device-shape check compiles every
// plug-in source against it, so a plug-in that leans on anything of the stand-in fails there.
//
// What it has to write:
// - `Id` holds one reference: it retains what it is given and releases it when it goes. A message
//   of the alloc, new, copy, mutableCopy and init families answers a reference the caller owns,
//   which `Id` adopts; init consumes its receiver's.
// - `IMP` from a typed C++ function `R (*)(Id, SEL, A...)` is installed through a trampoline: a
//   block over the function, made an implementation by `imp_implementationWithBlock`, that wraps
//   the raw `id` arguments in `Id`s and hands back a raw answer (autoreleased, or owned for the
//   families above). A `dealloc` added this way gets its receiver unretained and ends by sending
//   the superclass's `dealloc`, as the phone requires.
// - `Block<R(A...)>` is a heap block laid out as the blocks ABI says, holding the C++ callable.

#include "Block.h"
#include "objc/message.h"
#include "objc/objc.h"
#include "substrate.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

extern "C" {

id objc_getClass(const char* name);
id objc_getMetaClass(const char* name);
Class object_getClass(id object);
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
BOOL class_respondsToSelector(Class cls, SEL sel);
BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types);
Class objc_allocateClassPair(Class superclass, const char* name, std::size_t extraBytes);
void objc_registerClassPair(Class cls);
void* object_getIndexedIvars(id object);
IMP imp_implementationWithBlock(id block);
id objc_loadWeakRetained(id* location);
id objc_initWeak(id* location, id object);
void objc_destroyWeak(id* location);
}

// The phone's YES and NO are macros, which would turn `objc::YES` into nonsense; the C++ face gives
// them as constants instead.
#undef YES
#undef NO

namespace objc {

using Class = ::Class;
using SEL = ::SEL;
using BOOL = ::BOOL;
constexpr BOOL YES = true;
constexpr BOOL NO = false;

inline SEL sel_registerName(std::string_view name) {
    return ::sel_registerName(std::string(name).c_str());
}
inline const char* sel_getName(SEL sel) {
    return sel ? ::sel_getName(sel) : "<null selector>";
}

namespace detail {

// Who owns the answer of a message, by the family of its selector: a family's name, then the end
// of the selector or anything but a lower-case letter.
enum class Ownership { Borrowed, Owned, OwnedConsumingReceiver };

constexpr bool startsFamily(std::string_view selector, std::string_view family) {
    if (selector.substr(0, family.size()) != family) return false;
    return selector.size() == family.size() ||
           !(selector[family.size()] >= 'a' && selector[family.size()] <= 'z');
}
constexpr Ownership ownershipOf(std::string_view selector) {
    while (!selector.empty() && selector.front() == '_')
        selector.remove_prefix(1);
    if (startsFamily(selector, "init")) return Ownership::OwnedConsumingReceiver;
    for (std::string_view family : {"alloc", "new", "copy", "mutableCopy"})
        if (startsFamily(selector, family)) return Ownership::Owned;
    return Ownership::Borrowed;
}

using RetainFunction = id (*)(id, SEL);
inline id retainRaw(id object) {
    static SEL const retain = ::sel_registerName("retain");
    return object ? reinterpret_cast<RetainFunction>(&objc_msgSend)(object, retain) : object;
}
inline void releaseRaw(id object) {
    static SEL const release = ::sel_registerName("release");
    if (object) reinterpret_cast<void (*)(id, SEL)> (&objc_msgSend)(object, release);
}
inline id autoreleaseRaw(id object) {
    static SEL const autorelease = ::sel_registerName("autorelease");
    return object ? reinterpret_cast<RetainFunction>(&objc_msgSend)(object, autorelease) : object;
}

} // namespace detail

// A strong, nullable reference to any object: `id`, retained while held.
class Id {
public:
    Id() = default;
    Id(std::nullptr_t) {}
    Id(Class cls) : object_(reinterpret_cast<id>(cls)) {}
    Id(const Id& other) : object_(detail::retainRaw(other.object_)) {}
    Id(Id&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)), owning_(other.owning_) {}
    Id& operator=(Id other) noexcept {
        std::swap(object_, other.object_);
        std::swap(owning_, other.owning_);
        return *this;
    }
    ~Id() {
        if (owning_) detail::releaseRaw(object_);
    }

    // A reference the caller owned already (a +1 answer), or one it borrows (+0) and retains.
    static Id adopting(id object) {
        Id adopted;
        adopted.object_ = object;
        return adopted;
    }
    static Id retaining(id object) { return adopting(detail::retainRaw(object)); }
    // The receiver of `dealloc`, which must not be retained again.
    static Id unretained(id object) {
        Id borrowed = adopting(object);
        borrowed.owning_ = false;
        return borrowed;
    }

    id get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const Id& other) const { return object_ == other.object_; }

private:
    id object_ = nullptr;
    bool owning_ = true;
};

// A weak reference: reads as none once the object is gone. A location holding nil is a weak
// variable already, so the empty one is made at compile time (a `constinit` record may hold it).
class WeakId {
public:
    constexpr WeakId() = default;
    WeakId(const Id& object) { objc_initWeak(&location_, object.get()); }
    WeakId(const WeakId& other) { objc_initWeak(&location_, other.lock().get()); }
    WeakId& operator=(const WeakId& other) {
        objc_destroyWeak(&location_);
        objc_initWeak(&location_, other.lock().get());
        return *this;
    }
    ~WeakId() { objc_destroyWeak(&location_); }
    Id lock() const { return Id::adopting(objc_loadWeakRetained(const_cast<id*>(&location_))); }

private:
    id location_ = nullptr;
};

namespace detail {

// The C type each C++ type crosses the runtime as: a handle (or proxy) as `id`, the rest as
// itself.
template <class T> using Raw = std::conditional_t<std::is_base_of_v<Id, std::decay_t<T>>, id, T>;
template <class T> using Sent = std::conditional_t<std::is_base_of_v<Id, T>, Id, T>;

template <class T> auto toRaw(const T& value) {
    if constexpr (std::is_base_of_v<Id, T>)
        return value.get();
    else
        return value;
}
template <class R> R fromRaw(Raw<R> value, Ownership ownership) {
    if constexpr (std::is_base_of_v<Id, R>)
        return R(ownership == Ownership::Borrowed ? Id::retaining(value) : Id::adopting(value));
    else
        return value;
}
// A C++ answer handed back to a C caller: at +1 for an owning family, else autoreleased.
template <class R> Raw<R> answerRaw(const R& value, Ownership ownership) {
    if constexpr (std::is_base_of_v<Id, R>) {
        id raw = retainRaw(value.get());
        return ownership == Ownership::Borrowed ? autoreleaseRaw(raw) : raw;
    } else {
        return value;
    }
}

template <class R, class... A>
R sendRaw(id receiver, SEL sel, Ownership ownership, const A&... args) {
    if (!receiver) {
        if constexpr (!std::is_void_v<R>)
            return R{};
        else
            return;
    }
    if (ownership == Ownership::OwnedConsumingReceiver) retainRaw(receiver);
    using Function = Raw<R> (*)(id, SEL, Raw<Sent<std::decay_t<A>>>...);
    auto function = reinterpret_cast<Function>(&objc_msgSend);
    if constexpr (std::is_void_v<R>)
        function(receiver, sel, toRaw(args)...);
    else
        return fromRaw<R>(function(receiver, sel, toRaw(args)...), ownership);
}

template <class R, class... A>
R sendSuperRaw(id receiver, Class superclass, SEL sel, Ownership ownership, const A&... args) {
    if (!receiver) {
        if constexpr (!std::is_void_v<R>)
            return R{};
        else
            return;
    }
    if (ownership == Ownership::OwnedConsumingReceiver) retainRaw(receiver);
    objc_super super{receiver, superclass};
    using Function = Raw<R> (*)(objc_super*, SEL, Raw<Sent<std::decay_t<A>>>...);
    auto function = reinterpret_cast<Function>(&objc_msgSendSuper);
    if constexpr (std::is_void_v<R>)
        function(&super, sel, toRaw(args)...);
    else
        return fromRaw<R>(function(&super, sel, toRaw(args)...), ownership);
}

// ---- The blocks ABI: a block object's layout, its descriptor and flags.

constexpr int kBlockHasCopyDispose = 1 << 25;

struct BlockDescriptor {
    unsigned long reserved;
    unsigned long size;
    void (*copy)(void* destination, const void* source);
    void (*dispose)(const void* block);
};

struct BlockHeader {
    void* isa;
    int flags;
    int reserved;
    void (*invoke)();
    const BlockDescriptor* descriptor;
};

// A block whose captured variable is one heap copy of a C++ callable `F`, called with `Args`
// (the raw types) by `invoke`.
template <class F> struct BlockOf {
    BlockHeader header;
    F* function;

    static void copy(void* destination, const void* source) {
        static_cast<BlockOf*>(destination)->function =
            new F(*static_cast<const BlockOf*>(source)->function);
    }
    static void dispose(const void* block) { delete static_cast<const BlockOf*>(block)->function; }
    static constexpr BlockDescriptor descriptor{0, sizeof(BlockHeader) + sizeof(F*), &copy,
                                                &dispose};

    // The heap block, owned by the caller: the stack literal is copied, its callable with it.
    template <class Invoke> static id make(F function, Invoke invoke) {
        F local(std::move(function));
        BlockOf literal{{&_NSConcreteStackBlock, kBlockHasCopyDispose, 0,
                         reinterpret_cast<void (*)()>(invoke), &descriptor},
                        &local};
        return static_cast<id>(_Block_copy(&literal));
    }
};

} // namespace detail

// ---- Blocks.

template <class Signature> class Block;
template <class R, class... A> class Block<R(A...)> : public Id {
public:
    Block() = default;
    Block(std::nullptr_t) {}
    explicit Block(Id block) : Id(std::move(block)) {}
    template <class F>
    requires(std::is_invocable_r_v<R, F&, A...> && !std::is_base_of_v<Id, std::decay_t<F>>)
        Block(F function)
        : Id(Id::adopting(detail::BlockOf<F>::make(std::move(function), &invoke<F>))) {}

    // Calls the block as the phone does: through its invoke function, the block first.
    R operator()(A... args) const {
        if (!get()) {
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        auto* header = reinterpret_cast<detail::BlockHeader*>(get());
        using Invoke = detail::Raw<R> (*)(void*, detail::Raw<A>...);
        auto function = reinterpret_cast<Invoke>(header->invoke);
        if constexpr (std::is_void_v<R>)
            function(header, detail::toRaw(args)...);
        else
            return detail::fromRaw<R>(function(header, detail::toRaw(args)...),
                                      detail::Ownership::Borrowed);
    }

private:
    template <class F> static detail::Raw<R> invoke(void* block, detail::Raw<A>... args) {
        F& function = *static_cast<detail::BlockOf<F>*>(block)->function;
        if constexpr (std::is_void_v<R>)
            function(detail::fromRaw<A>(args, detail::Ownership::Borrowed)...);
        else
            return detail::answerRaw<R>(
                function(detail::fromRaw<A>(args, detail::Ownership::Borrowed)...),
                detail::Ownership::Borrowed);
    }
};

// ---- Implementations.

// A method implementation: a C implementation of the phone's (what MSHookMessageEx hands back as
// the previous one), or a typed C++ function `R (*)(Id self, SEL _cmd, Args...)`, installed
// through a trampoline made for the class and selector it is added for.
class IMP {
public:
    IMP() = default;
    IMP(std::nullptr_t) {}
    template <class R, class... A>
    IMP(R (*function)(Id, SEL, A...))
        : function_(reinterpret_cast<void (*)()>(function)),
          signature_(&typeid(R(*)(Id, SEL, A...))), trampoline_(&trampolineFor<R, A...>) {}

    static IMP fromRaw(::IMP raw) {
        IMP imp;
        imp.raw_ = raw;
        return imp;
    }

    explicit operator bool() const { return raw_ || function_; }
    bool operator==(const IMP& other) const {
        return raw_ == other.raw_ && function_ == other.function_;
    }
    const std::type_info* signature() const { return signature_; }

    // The phone's implementation of this one for `sel` of `cls`. An added `dealloc` ends with
    // the superclass's, as the phone requires; a hook of it calls the previous one itself.
    ::IMP implementationFor(Class cls, SEL sel, bool added) const {
        if (raw_ || !function_) return raw_;
        return trampoline_(function_, cls, sel, added);
    }

    // Calls the implementation; a typed one of another signature raises.
    template <class R, class... A> R call(Id self, SEL cmd, A... args) const {
        const auto ownership = detail::ownershipOf(objc::sel_getName(cmd));
        if (function_) {
            using Function = R (*)(Id, SEL, A...);
            if (*signature_ != typeid(Function))
                throw std::logic_error(std::string("implementation of another signature for ") +
                                       objc::sel_getName(cmd));
            return reinterpret_cast<Function>(function_)(std::move(self), cmd, std::move(args)...);
        }
        if (!raw_) {
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        if (ownership == detail::Ownership::OwnedConsumingReceiver) detail::retainRaw(self.get());
        using Raw = detail::Raw<R> (*)(id, SEL, detail::Raw<A>...);
        auto function = reinterpret_cast<Raw>(raw_);
        if constexpr (std::is_void_v<R>)
            function(self.get(), cmd, detail::toRaw(args)...);
        else
            return detail::fromRaw<R>(function(self.get(), cmd, detail::toRaw(args)...), ownership);
    }

private:
    using Trampoline = ::IMP (*)(void (*function)(), Class cls, SEL sel, bool added);

    // The block `imp_implementationWithBlock` turns into an implementation: it is called with the
    // receiver and the arguments, and keeps the function, the selector and the class itself.
    template <class R, class... A> struct Captured {
        R (*function)(Id, SEL, A...);
        SEL sel;
        Class superclass;
        bool dealloc;
        bool endsWithSuperDealloc;

        detail::Raw<R> operator()(id self, detail::Raw<A>... args) const {
            const auto ownership = detail::ownershipOf(objc::sel_getName(sel));
            Id receiver = dealloc ? Id::unretained(self) : Id::retaining(self);
            if (ownership == detail::Ownership::OwnedConsumingReceiver) detail::releaseRaw(self);
            if constexpr (std::is_void_v<R>) {
                function(std::move(receiver), sel,
                         detail::fromRaw<A>(args, detail::Ownership::Borrowed)...);
                if (endsWithSuperDealloc)
                    detail::sendSuperRaw<void>(self, superclass, sel, ownership);
            } else {
                return detail::answerRaw<R>(
                    function(std::move(receiver), sel,
                             detail::fromRaw<A>(args, detail::Ownership::Borrowed)...),
                    ownership);
            }
        }
    };

    template <class R, class... A>
    static detail::Raw<R> invokeCaptured(void* block, id self, detail::Raw<A>... args) {
        return (*static_cast<detail::BlockOf<Captured<R, A...>>*>(block)->function)(self, args...);
    }

    template <class R, class... A>
    static ::IMP trampolineFor(void (*function)(), Class cls, SEL sel, bool added) {
        const bool dealloc = std::string_view(objc::sel_getName(sel)) == "dealloc";
        Captured<R, A...> captured{reinterpret_cast<R (*)(Id, SEL, A...)>(function), sel,
                                   class_getSuperclass(cls), dealloc, added && dealloc};
        // The implementation keeps a copy of the block for the life of the process.
        id block = detail::BlockOf<Captured<R, A...>>::make(captured, &invokeCaptured<R, A...>);
        ::IMP imp = imp_implementationWithBlock(block);
        _Block_release(block);
        return imp;
    }

    ::IMP raw_ = nullptr;
    void (*function_)() = nullptr;
    const std::type_info* signature_ = nullptr;
    Trampoline trampoline_ = nullptr;
};

// ---- The runtime's C functions, with the plug-ins' argument types.

inline Class objc_getClass(std::string_view name) {
    return reinterpret_cast<Class>(::objc_getClass(std::string(name).c_str()));
}
inline Class NSClassFromString(std::string_view name) {
    return objc_getClass(name);
}
inline Class object_getClass(const Id& object) {
    return ::object_getClass(object.get());
}
using ::class_getName;
using ::class_getSuperclass;
inline Class objc_allocateClassPair(Class superclass, std::string_view name,
                                    std::size_t extraBytes) {
    return ::objc_allocateClassPair(superclass, std::string(name).c_str(), extraBytes);
}
using ::objc_registerClassPair;
// The phone's runtime attaches an image's classes and categories as it loads the image, and
// nothing lists what a tweak adds: the class-load work simply runs.
inline void objc_loadImageClasses(void (*classLoad)()) {
    if (classLoad) classLoad();
}
inline Class objc_getMetaClass(std::string_view name) {
    return reinterpret_cast<Class>(::objc_getMetaClass(std::string(name).c_str()));
}
inline BOOL class_addMethod(Class cls, SEL sel, IMP imp, std::string_view types) {
    return ::class_addMethod(cls, sel, imp.implementationFor(cls, sel, true),
                             std::string(types).c_str());
}
using ::class_respondsToSelector;
inline void* object_getIndexedIvars(const Id& object) {
    return object ? ::object_getIndexedIvars(object.get()) : nullptr;
}
inline void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* previous) {
    ::IMP old = nullptr;
    ::MSHookMessageEx(cls, sel, replacement.implementationFor(cls, sel, false), &old);
    if (previous) *previous = IMP::fromRaw(old);
}

// ---- Messages.

namespace detail {

template <std::size_t N> struct Name {
    char text[N];
    consteval Name(const char (&name)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = name[i];
    }
};

} // namespace detail

template <class R = void, class... A> R msgSend(const Id& receiver, SEL sel, A... args) {
    return detail::sendRaw<R>(receiver.get(), sel, detail::ownershipOf(objc::sel_getName(sel)),
                              args...);
}
template <class R = void, class... A>
R msgSend(const Id& receiver, std::string_view selector, A... args) {
    return detail::sendRaw<R>(receiver.get(), sel_registerName(selector),
                              detail::ownershipOf(selector), args...);
}
template <class R = void, class... A>
R msgSendSuper(const Id& receiver, Class superclass, SEL sel, A... args) {
    return detail::sendSuperRaw<R>(receiver.get(), superclass, sel,
                                   detail::ownershipOf(objc::sel_getName(sel)), args...);
}

template <detail::Name Selector, class R = void, class... A> R send(const Id& receiver, A... args) {
    static SEL const sel = ::sel_registerName(Selector.text);
    constexpr auto ownership = detail::ownershipOf(Selector.text);
    return detail::sendRaw<R>(receiver.get(), sel, ownership, args...);
}
template <detail::Name Selector, class R = void, class... A>
R sendToClass(const char* className, A... args) {
    static SEL const sel = ::sel_registerName(Selector.text);
    constexpr auto ownership = detail::ownershipOf(Selector.text);
    return detail::sendRaw<R>(::objc_getClass(className), sel, ownership, args...);
}

inline BOOL isKindOfClass(const Id& object, Class cls) {
    return send<"isKindOfClass:", BOOL>(object, cls);
}
inline BOOL respondsToSelector(const Id& object, SEL sel) {
    return send<"respondsToSelector:", BOOL>(object, sel);
}

} // namespace objc
