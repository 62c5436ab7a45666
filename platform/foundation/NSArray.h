#pragma once

// Arrays of runtime objects, as the platform's views and actions keep them (property-list arrays
// of values are boxed values instead): `NSMutableArray` grows with `addObject:`; `copy` of either
// answers an immutable `__NSArrayI` with the same objects, which nothing can change. Both answer
// `count` and `objectAtIndex:` (an index past the end raises NSRangeException).

#include "platform/runtime/objc.h"

#include <memory>
#include <vector>

class NSArray : public objc::Object {
public:
    static constexpr const char* className = "__NSArrayI";

    // An immutable array of `objects`, in order.
    static std::shared_ptr<NSArray> arrayWithObjects(std::vector<objc::Id> objects);

    const std::vector<objc::Id>& objects() const { return objects_; }
    std::size_t count() const { return objects_.size(); }
    objc::Id objectAtIndex(std::size_t index) const;
    // An immutable array with the same objects.
    std::shared_ptr<NSArray> copy() const;

protected:
    std::vector<objc::Id> objects_;
};

class NSMutableArray final : public NSArray {
public:
    static constexpr const char* className = "NSMutableArray";

    static std::shared_ptr<NSMutableArray> array();
    void addObject(const objc::Id& object);
};

// The objects of an array object; empty for none or for an object that is no array of objects.
std::vector<objc::Id> objectsOf(const objc::Id& array);

void registerArrayClasses();
