/*
 * Keeps arrays of runtime objects in one C++ vector of references, which the growing class
 * inherits and appends to. The C++ factories and the runtime's class methods both end in the same
 * constructors. The methods registered here are thin lambdas that turn the receiver back into its
 * C++ type and forward to it.
 */
#include "platform/foundation/NSArray.h"

#include <string>

using objc::Id;
using objc::SEL;

namespace {

// Looks the class up first, so the factories below also work before registerArrayClasses has run;
// the object made then is a bare C++ one.
template <class T> std::shared_ptr<T> instance() {
    if (objc::objc_getClass(T::className)) return objc::make<T>(T::className);
    return std::make_shared<T>(); // before the runtime is set up
}

} // namespace

// Does not check for nil itself: a caller with unchecked objects has to do so first, as the
// registered class method does.
std::shared_ptr<NSArray> NSArray::arrayWithObjects(std::vector<Id> objects) {
    auto array = instance<NSArray>();
    array->objects_ = std::move(objects);
    return array;
}

Id NSArray::objectAtIndex(std::size_t index) const {
    // The index is unsigned, so a negative one from a caller arrives as a huge number and raises
    // too. With three objects, 2 is the last valid index and 3 raises.
    if (index >= objects_.size())
        throw objc::NSException("NSRangeException", "index " + std::to_string(index) +
                                                        " beyond bounds of an array of " +
                                                        std::to_string(objects_.size()));
    return objects_[index];
}

// Copies the vector but shares the objects in it: a later addObject: on the original does not
// reach the copy, while a change inside an element shows in both.
std::shared_ptr<NSArray> NSArray::copy() const {
    return arrayWithObjects(objects_);
}

std::shared_ptr<NSMutableArray> NSMutableArray::array() {
    return instance<NSMutableArray>();
}

void NSMutableArray::addObject(const Id& object) {
    if (!object) throw objc::NSException("NSInvalidArgumentException", "an array cannot hold nil");
    objects_.push_back(object);
}

// Returns its own vector, so the caller can walk it while the array grows.
std::vector<Id> objectsOf(const Id& array) {
    auto typed = array.as<NSArray>();
    return typed ? typed->objects() : std::vector<Id>{};
}

void registerArrayClasses() {
    auto& runtime = objc::Runtime::shared();
    objc::Class immutable =
        runtime.registerClass(NSArray::className, "NSArray", objc::factoryFor<NSArray>());
    objc::Class growing = runtime.registerClass(NSMutableArray::className, "NSArray",
                                                objc::factoryFor<NSMutableArray>());
    // In the runtime the two classes are siblings under NSArray, although one C++ class derives
    // from the other, so the shared methods are defined on each.
    for (objc::Class cls : {immutable, growing}) {
        runtime.define(
            cls, "count",
            +[](Id self, SEL) {
                return static_cast<unsigned long>(objc::receiverAs<NSArray>(self)->count());
            },
            "Q@:");
        runtime.define(
            cls, "objectAtIndex:",
            +[](Id self, SEL, unsigned long index) {
                return objc::receiverAs<NSArray>(self)->objectAtIndex(index);
            },
            "@@:Q");
        runtime.define(
            cls, "copy",
            +[](Id self, SEL) -> Id { return objc::receiverAs<NSArray>(self)->copy(); }, "@@:");
    }
    runtime.define(
        growing, "addObject:",
        +[](Id self, SEL, Id object) { objc::receiverAs<NSMutableArray>(self)->addObject(object); },
        "v@:@");
    runtime.defineClassMethod(
        growing, "array", +[](Id, SEL) -> Id { return NSMutableArray::array(); }, "@@:");
    runtime.defineClassMethod(
        objc::objc_getClass("NSArray"), "arrayWithObjects:count:",
        +[](Id, SEL, const Id* objects, unsigned long count) -> Id {
            // A null pointer is accepted with a count of 0 and gives an empty array.
            if (count > 0 && !objects)
                throw objc::NSException("NSInvalidArgumentException", "no objects to hold");
            std::vector<Id> held(objects, objects + count);
            for (const Id& object : held)
                if (!object)
                    throw objc::NSException("NSInvalidArgumentException",
                                            "an array cannot hold nil");
            return NSArray::arrayWithObjects(std::move(held));
        },
        "@@:^@Q");
}
