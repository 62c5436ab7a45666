#pragma once

// Crossing between a Core Foundation reference and an object's handle on the phone, where a
// reference is an opaque pointer to the same object: the bridging casts, with the ownership each
// implies.

#include "CoreFoundation/CoreFoundation.h"
#include "objc/runtime.h"

namespace objc {

// `(__bridge id)reference`: the object behind a reference the caller does not own, retained.
inline Id bridge(CFTypeRef reference) {
    return Id::retaining(static_cast<id>(const_cast<void*>(reference)));
}
// `(__bridge Ref)object`: the object as a reference of a CF type, valid while `object` holds it.
template <class Ref> Ref bridge(const Id& object) {
    return reinterpret_cast<Ref>(object.get());
}

} // namespace objc

// A reference the caller owns (what a …Create or …Copy function answers), handed to a handle.
inline objc::Id CFBridgingRelease(CFTypeRef reference) {
    return objc::Id::adopting(static_cast<id>(const_cast<void*>(reference)));
}
