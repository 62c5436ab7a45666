#pragma once

// A property-list value (none, boolean, integer, real, text, date, data, array, dictionary) with
// the platform's conversions, and its boxed form as a runtime object (NSString, NSNumber,
// NSDictionary…).

#include "platform/runtime/objc.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace foundation {

// A moment, as seconds from 2001-01-01 00:00:00 UTC (the platform's reference date).
struct Date {
    double sinceReferenceDate = 0;
    bool operator==(const Date&) const = default;
};

struct Data {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Data&) const = default;
};

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;

class Value {
public:
    enum class Kind { None, Boolean, Integer, Real, Text, Date, Data, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(std::int64_t{i}) {}
    Value(long i) : storage_(std::int64_t{i}) {}
    Value(long long i) : storage_(std::int64_t{i}) {}
    Value(double d) : storage_(d) {}
    Value(const char* text) : storage_(std::string(text)) {}
    Value(std::string text) : storage_(std::move(text)) {}
    Value(std::string_view text) : storage_(std::string(text)) {}
    Value(foundation::Date date) : storage_(date) {}
    Value(foundation::Data data) : storage_(std::move(data)) {}
    Value(foundation::Array array) : storage_(std::move(array)) {}
    Value(foundation::Dictionary dictionary) : storage_(std::move(dictionary)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isText() const { return kind() == Kind::Text; }
    bool isNumber() const;
    explicit operator bool() const { return !isNone(); }

    // The platform's conversions. A number is true when non-zero; a text is true when, after
    // leading white space, it starts with "Y", "y", "T", "t" or a digit 1 to 9; none is false. A
    // text's number is its leading decimal number after white space (0 when there is none), clamped
    // to the range of the result. Values that are not numbers, texts or none read as NO and 0.
    bool boolValue() const;
    std::int32_t intValue() const;
    std::int64_t integerValue() const;
    float floatValue() const;
    double doubleValue() const;

    // The stored value; none when the value is of another kind.
    const std::string* text() const { return std::get_if<std::string>(&storage_); }
    const foundation::Date* date() const { return std::get_if<foundation::Date>(&storage_); }
    const foundation::Data* data() const { return std::get_if<foundation::Data>(&storage_); }
    const foundation::Array* array() const { return std::get_if<foundation::Array>(&storage_); }
    const foundation::Dictionary* dictionary() const {
        return std::get_if<foundation::Dictionary>(&storage_);
    }
    std::string textOr(std::string_view fallback) const;

    // `objectForKey:`: the entry of a dictionary, none when missing or when this is no dictionary.
    Value objectForKey(std::string_view key) const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, foundation::Date,
                 foundation::Data, foundation::Array, foundation::Dictionary>
        storage_;
};

// The leading-number readings of a text, exposed for the registry tool's users and for tests.
std::int64_t leadingInteger(std::string_view text, std::int64_t minimum, std::int64_t maximum);
double leadingReal(std::string_view text);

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

objc::Id box(Value value);
// The value an object holds; none for none or an object that holds no value.
Value unbox(const objc::Id& object);

// Text of a CFSTR-style literal as an NSString object.
inline objc::Id CFSTR(const char* text) {
    return box(Value(text));
}

// Registers NSObject and the value classes with their methods (`boolValue`, `objectForKey:`…).
// NSObject's `valueForKey:` answers the object its getter of that name answers, and raises
// NSUnknownKeyException for a key it has no getter for.
void registerFoundationClasses();

} // namespace foundation
