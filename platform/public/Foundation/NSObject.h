#pragma once

// The root of every proxy. A proxy is the object itself: it holds the handle and nothing else, and
// each of its methods is one message with its selector, so a replaced method runs whoever calls.
// A proxy converts to `objc::Id` and from it, as `id` converts to and from any class pointer.

#include "Foundation/NSObjCRuntime.h"
#include "objc/runtime.h"

namespace objc {

class NSObject : public Id {
public:
    static constexpr const char* className = "NSObject";

    NSObject() = default;
    NSObject(std::nullptr_t) {}
    NSObject(Id object) : Id(std::move(object)) {}

    Id init() const { return send<"init", Id>(*this); }

    Class getClass() const { return send<"class", Class>(*this); }
    BOOL isKindOfClass(Class cls) const { return send<"isKindOfClass:", BOOL>(*this, cls); }
    BOOL respondsToSelector(SEL sel) const { return send<"respondsToSelector:", BOOL>(*this, sel); }
    BOOL isEqual(const Id& other) const { return send<"isEqual:", BOOL>(*this, other); }
};

// `[P alloc]` for proxy P, to be sent an `init…` message; `[P new]`. Class methods are static
// members of each proxy; these two are here so that a subclass never inherits its superclass's.
template <class P> P alloc() {
    return sendToClass<"alloc", Id>(P::className);
}
template <class P> P new_() {
    return sendToClass<"new", Id>(P::className);
}

} // namespace objc
