#pragma once

#include "Foundation/NSString.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace objc {

class NSArray : public NSObject {
public:
    static constexpr const char* className = "NSArray";
    using NSObject::NSObject;

    NSUInteger count() const { return send<"count", NSUInteger>(*this); }
    Id objectAtIndex(NSUInteger index) const { return send<"objectAtIndex:", Id>(*this, index); }
    Id copy() const { return send<"copy", Id>(*this); }

    // The `count` objects at `objects`, none of them none (an array cannot hold nil).
    static NSArray arrayWithObjects(const Id* objects, NSUInteger count) {
        return sendToClass<"arrayWithObjects:count:", Id>(className, objects, count);
    }
    // `@[…]`: one message, as the literal is.
    static NSArray arrayWithObjects(std::initializer_list<Id> objects) {
        return arrayWithObjects(objects.begin(), objects.size());
    }
    static NSArray arrayWithStrings(const std::vector<std::string>& texts);
};

class NSMutableArray : public NSArray {
public:
    static constexpr const char* className = "NSMutableArray";
    using NSArray::NSArray;

    static NSMutableArray array() { return sendToClass<"array", Id>(className); }
    void addObject(const Id& object) const { send<"addObject:">(*this, object); }
};

inline NSArray NSArray::arrayWithStrings(const std::vector<std::string>& texts) {
    NSMutableArray array = NSMutableArray::array();
    for (const std::string& text : texts)
        array.addObject(NSString::stringWithUTF8String(text));
    return array.copy();
}

} // namespace objc
