#pragma once

// The stand-in's side of the property-list value (Foundation/value.h): the boxed form of a value
// as a runtime object (NSString, NSNumber, NSDictionary…), which `box` and `unbox` cross to.

#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/value.h"
#include "platform/runtime/objc.h"

#include <vector>

namespace foundation {

// A value as a runtime object of the class its kind has (NSString, NSNumber, NSDictionary…).
class ValueObject final : public objc::Object {
public:
    foundation::Value value;
};

// An array of runtime objects (`arrayWithObject:`), of class NSArray: what a property list cannot
// hold, such as a bulletin's actions.
class ObjectArray final : public objc::Object {
public:
    std::vector<objc::Id> objects;
};

// A dictionary of runtime objects under text keys (`dictionaryWithObject:forKey:`), of class
// NSDictionary: what a property list cannot hold, such as a text's attributes (a UIFont).
class ObjectDictionary final : public objc::Object {
public:
    std::map<std::string, objc::Id, std::less<>> objects;
};

// The entries of a dictionary made by `dictionaryWithObject:forKey:`; none for another object.
const std::map<std::string, objc::Id, std::less<>>* entriesOf(const objc::Id& dictionary);

// An NSArray holding `objects`. An array holds objects only: a none among them (a message to an
// absent class answered it) is left out.
objc::Id arrayOfObjects(std::vector<objc::Id> objects);
// The objects of an array made by `arrayOfObjects`; none when it is another object.
const std::vector<objc::Id>* objectsOf(const objc::Id& array);

// Text as an NSString object, of a literal or not: CoreFoundation's `CFSTR`.
using ::CFSTR;

// Registers NSObject and the value classes with their methods (`boolValue`, `objectForKey:`…).
// NSObject's `valueForKey:` answers the object its getter of that name answers, and raises
// NSUnknownKeyException for a key it has no getter for.
void registerFoundationClasses();

} // namespace foundation
