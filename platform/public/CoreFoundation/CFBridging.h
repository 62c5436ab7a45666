#pragma once

// Crossing between a Core Foundation reference and an object's handle, as a phone's plug-in
// crosses with bridging casts. Here a CF reference is the object's handle already, so each is the
// identity; on the phone a reference is an opaque pointer and these are where ownership changes
// hands (tools/phone-shape/include/CoreFoundation/CFBridging.h).

#include "CoreFoundation/CoreFoundation.h"

namespace objc {

// `(__bridge id)reference`: the object behind a reference the caller does not own.
inline Id bridge(const CFTypeRef& reference) {
    return reference;
}
// `(__bridge Ref)object`: the object as a reference of a CF type, valid while `object` holds it.
template <class Ref> Ref bridge(const Id& object) {
    return object;
}

} // namespace objc

// A reference the caller owns (what a …Create or …Copy function answers), handed to a handle.
inline objc::Id CFBridgingRelease(const CFTypeRef& reference) {
    return reference;
}
