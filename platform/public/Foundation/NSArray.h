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

    // `@[…]`: built by messages, as the literal is.
    static NSArray arrayWithObjects(std::initializer_list<Id> objects);
    static NSArray arrayWithStrings(const std::vector<std::string>& texts);
};

class NSMutableArray : public NSArray {
public:
    static constexpr const char* className = "NSMutableArray";
    using NSArray::NSArray;

    static NSMutableArray array() { return sendToClass<"array", Id>(className); }
    void addObject(const Id& object) const { send<"addObject:">(*this, object); }
};

inline NSArray NSArray::arrayWithObjects(std::initializer_list<Id> objects) {
    NSMutableArray array = NSMutableArray::array();
    for (const Id& object : objects)
        array.addObject(object);
    return array.copy();
}

inline NSArray NSArray::arrayWithStrings(const std::vector<std::string>& texts) {
    NSMutableArray array = NSMutableArray::array();
    for (const std::string& text : texts)
        array.addObject(NSString::stringWithUTF8String(text));
    return array.copy();
}

} // namespace objc
