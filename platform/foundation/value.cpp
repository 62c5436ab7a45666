#include "platform/foundation/value.h"

#include "Foundation/NSObjCRuntime.h"
#include "platform/foundation/NSArray.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace foundation {

namespace {

// Picks the class box creates. The three number kinds share NSNumber, and none becomes an NSNull
// object rather than an absent one.
const char* classNameFor(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::Boolean:
    case Value::Kind::Integer:
    case Value::Kind::Real:
        return "NSNumber";
    case Value::Kind::Text:
        return "NSString";
    case Value::Kind::Date:
        return "NSDate";
    case Value::Kind::Data:
        return "NSData";
    case Value::Kind::Array:
        return "NSArray";
    case Value::Kind::Dictionary:
        return "NSDictionary";
    default:
        return "NSNull";
    }
}

// Answers a copy, so a pointer taken into the result is valid only while the caller keeps that
// copy. An ObjectArray is not a ValueObject and reads as none.
Value valueOf(const objc::Id& self) {
    auto holder = self.as<ValueObject>();
    return holder ? holder->value : Value();
}

objc::BOOL boolValueMethod(objc::Id self, objc::SEL) {
    return valueOf(self).boolValue();
}
int intValueMethod(objc::Id self, objc::SEL) {
    return valueOf(self).intValue();
}
long integerValueMethod(objc::Id self, objc::SEL) {
    return valueOf(self).integerValue();
}
float floatValueMethod(objc::Id self, objc::SEL) {
    return valueOf(self).floatValue();
}
double doubleValueMethod(objc::Id self, objc::SEL) {
    return valueOf(self).doubleValue();
}
objc::Id objectForKeyMethod(objc::Id self, objc::SEL, objc::Id key) {
    if (const auto* entries = entriesOf(self)) {
        auto entry = entries->find(unbox(key).textOr(""));
        return entry == entries->end() ? objc::Id() : entry->second;
    }
    Value found = valueOf(self).objectForKey(unbox(key).textOr(""));
    return found.isNone() ? objc::Id() : box(found);
}
objc::BOOL isEqualMethod(objc::Id self, objc::SEL, objc::Id other) {
    return other && valueOf(self) == valueOf(other);
}
// UTF-16 units, as the platform's texts count.
unsigned long utf16Units(std::string_view text) {
    unsigned long units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++units;
        if (c >= 0xF0) ++units;
    }
    return units;
}
unsigned long lengthMethod(objc::Id self, objc::SEL) {
    return utf16Units(valueOf(self).textOr(""));
}
// The first literal, case-sensitive occurrence, in UTF-16 units; {NSNotFound, 0} when there is
// none or the needle is empty.
NSRange rangeOfStringMethod(objc::Id self, objc::SEL, objc::Id needle) {
    const std::string text = valueOf(self).textOr("");
    const std::string wanted = valueOf(needle).textOr("");
    const std::size_t at = wanted.empty() ? std::string::npos : text.find(wanted);
    if (at == std::string::npos) return {NSNotFound, 0};
    return {utf16Units(std::string_view(text).substr(0, at)), utf16Units(wanted)};
}

objc::Id valueForKeyMethod(objc::Id self, objc::SEL, objc::Id key) {
    std::string name = unbox(key).textOr("");
    objc::SEL getter = objc::sel_registerName(name);
    // A name with a colon would be a selector that takes an argument, and the send below passes
    // none. A key that is not a text becomes the empty name and raises as well.
    if (name.empty() || name.find(':') != std::string::npos ||
        !objc::respondsToSelector(self, getter))
        throw objc::NSException("NSUnknownKeyException",
                                std::string(objc::class_getName(objc::object_getClass(self))) +
                                    " is not key value coding-compliant for the key " + name);
    return objc::msgSend<objc::Id>(self, getter);
}

objc::Id dictionaryWithObjectMethod(objc::Id, objc::SEL, objc::Id object, objc::Id key) {
    Value name = unbox(key);
    if (!object || !name.isText())
        throw objc::NSException("NSInvalidArgumentException",
                                "dictionaryWithObject:forKey: takes an object and a string key");
    auto dictionary = std::make_shared<ObjectDictionary>();
    dictionary->objects.emplace(*name.text(), std::move(object));
    dictionary->setIsa(objc::objc_getClass("NSDictionary"));
    return objc::Id(dictionary);
}

objc::Id arrayWithObjectMethod(objc::Id, objc::SEL, objc::Id object) {
    // arrayOfObjects drops absent objects, so without this test the caller would get an empty
    // array instead of an exception.
    if (!object)
        throw objc::NSException("NSInvalidArgumentException", "arrayWithObject: takes an object");
    return arrayOfObjects({object});
}
unsigned long countMethod(objc::Id self, objc::SEL) {
    // An array of runtime objects answers from its own list; any other receiver is read as a boxed
    // Value, and one that holds no array counts 0.
    if (const auto* objects = objectsOf(self)) return objects->size();
    Value value = valueOf(self);
    return value.array() ? value.array()->size() : 0;
}
objc::Id objectAtIndexMethod(objc::Id self, objc::SEL, unsigned long index) {
    if (const auto* objects = objectsOf(self); objects && index < objects->size())
        return (*objects)[index];
    // The copy needs a name because values points into it. Elements are boxed anew at each call,
    // whereas an array of runtime objects answers the stored object itself. An index past the end
    // of either form falls through to the exception.
    Value value = valueOf(self);
    if (const Array* values = value.array(); values && index < values->size())
        return box((*values)[index]);
    throw objc::NSException("NSRangeException",
                            "index " + std::to_string(index) + " beyond the end of the array");
}

objc::BOOL respondsToSelectorMethod(objc::Id self, objc::SEL, objc::SEL selector) {
    return objc::respondsToSelector(self, selector);
}
objc::BOOL isKindOfClassMethod(objc::Id self, objc::SEL, objc::Class cls) {
    return objc::isKindOfClass(self, cls);
}
objc::Class classMethod(objc::Id self, objc::SEL) {
    return objc::object_getClass(self);
}
// `description` of a class: its name.
objc::Id classDescriptionMethod(objc::Id self, objc::SEL) {
    objc::Class cls = self.as<objc::ClassObject>().get();
    return cls ? box(Value(cls->name())) : objc::Id();
}
objc::Id allocMethod(objc::Id self, objc::SEL) {
    objc::Class cls = self.as<objc::ClassObject>().get();
    return cls ? cls->createInstance() : objc::Id();
}
// `[[cls alloc] init]`, through the runtime, so a class's own `init` (or a replaced one) runs.
objc::Id newMethod(objc::Id self, objc::SEL) {
    return objc::msgSend<objc::Id>(allocMethod(self, nullptr), "init");
}
objc::Id initMethod(objc::Id self, objc::SEL) {
    return self;
}
objc::BOOL isIdenticalMethod(objc::Id self, objc::SEL, objc::Id other) {
    return self == other;
}
// A value never changes, so its copy is itself.
objc::Id copyValueMethod(objc::Id self, objc::SEL) {
    return self;
}

// The value an object of a value class holds, in place: what a pointer into it stays valid with.
const Value* storedValue(const objc::Id& self) {
    auto* holder = dynamic_cast<const ValueObject*>(self.get());
    return holder ? &holder->value : nullptr;
}

objc::Id stringWithUTF8StringMethod(objc::Id, objc::SEL, const char* text) {
    if (!text)
        throw objc::NSException("NSInvalidArgumentException",
                                "stringWithUTF8String: takes a text, not NULL");
    return box(Value(text));
}
const char* utf8StringMethod(objc::Id self, objc::SEL) {
    const Value* value = storedValue(self);
    const std::string* text = value ? value->text() : nullptr;
    return text ? text->c_str() : "";
}
objc::BOOL isEqualToStringMethod(objc::Id self, objc::SEL, objc::Id other) {
    const Value* mine = storedValue(self);
    const Value* theirs = storedValue(other);
    return mine && theirs && mine->text() && theirs->text() && *mine->text() == *theirs->text();
}

const void* bytesMethod(objc::Id self, objc::SEL) {
    const Value* value = storedValue(self);
    const Data* data = value ? value->data() : nullptr;
    return data && !data->bytes.empty() ? data->bytes.data() : nullptr;
}
unsigned long dataLengthMethod(objc::Id self, objc::SEL) {
    const Value* value = storedValue(self);
    const Data* data = value ? value->data() : nullptr;
    return data ? data->bytes.size() : 0;
}

} // namespace

objc::Id box(Value value) {
    // The kind is read here, before the value is moved into the holder. While the class is not
    // registered the answer is an absent object and the value is dropped.
    objc::Class cls = objc::objc_getClass(classNameFor(value.kind()));
    if (!cls) return objc::Id();
    objc::Id object = cls->createInstance();
    if (auto holder = object.as<ValueObject>()) holder->value = std::move(value);
    return object;
}

Value unbox(const objc::Id& object) {
    return valueOf(object);
}

} // namespace foundation

namespace foundation {

objc::Id arrayOfObjects(std::vector<objc::Id> objects) {
    auto array = std::make_shared<ObjectArray>();
    std::erase_if(objects, [](const objc::Id& object) { return !object; });
    array->objects = std::move(objects);
    // The object is built directly, not by the class, so it needs its class set by hand for
    // messages to find NSArray's methods.
    array->setIsa(objc::objc_getClass("NSArray"));
    return objc::Id(array);
}

const std::map<std::string, objc::Id, std::less<>>* entriesOf(const objc::Id& dictionary) {
    auto* entries = dynamic_cast<const ObjectDictionary*>(dictionary.get());
    return entries ? &entries->objects : nullptr;
}

const std::vector<objc::Id>* objectsOf(const objc::Id& array) {
    if (auto* objects = dynamic_cast<const ObjectArray*>(array.get())) return &objects->objects;
    // An array a plug-in built by messages (`+[NSMutableArray array]`, `addObject:`, `copy`).
    if (auto* built = dynamic_cast<const ::NSArray*>(array.get())) return &built->objects();
    return nullptr;
}

void registerFoundationClasses() {
    auto& runtime = objc::Runtime::shared();
    objc::Class root = runtime.registerClass("NSObject", nullptr, nullptr);
    runtime.define(root, "respondsToSelector:", &respondsToSelectorMethod, "c@::");
    runtime.define(root, "isKindOfClass:", &isKindOfClassMethod, "c@:#");
    runtime.define(root, "class", &classMethod, "#@:");
    runtime.define(root, "valueForKey:", &valueForKeyMethod, "@@:@");
    runtime.defineClassMethod(root, "alloc", &allocMethod, "@@:");
    runtime.defineClassMethod(root, "new", &newMethod, "@@:");
    runtime.define(root, "init", &initMethod, "@@:");
    runtime.define(root, "isEqual:", &isIdenticalMethod, "c@:@");
    runtime.defineClassMethod(root, "description", &classDescriptionMethod, "@@:");

    objc::Class value =
        runtime.registerClass("NSValueObject", root, objc::factoryFor<ValueObject>());
    runtime.define(value, "isEqual:", &isEqualMethod, "c@:@");
    runtime.define(value, "copy", &copyValueMethod, "@@:");
    for (const char* name :
         {"NSNumber", "NSString", "NSDate", "NSData", "NSArray", "NSDictionary", "NSNull"}) {
        objc::Class cls = runtime.registerClass(name, value);
        if (std::string_view(name) == "NSNumber" || std::string_view(name) == "NSString") {
            runtime.define(cls, "boolValue", &boolValueMethod, "c@:");
            runtime.define(cls, "intValue", &intValueMethod, "i@:");
            runtime.define(cls, "integerValue", &integerValueMethod, "q@:");
            runtime.define(cls, "floatValue", &floatValueMethod, "f@:");
            runtime.define(cls, "doubleValue", &doubleValueMethod, "d@:");
        }
        if (std::string_view(name) == "NSString") {
            runtime.define(cls, "length", &lengthMethod, "Q@:");
            runtime.define(cls, "UTF8String", &utf8StringMethod, "r*@:");
            runtime.define(cls, "isEqualToString:", &isEqualToStringMethod, "c@:@");
            runtime.define(cls, "rangeOfString:", &rangeOfStringMethod, "{_NSRange=QQ}@:@");
            runtime.defineClassMethod(cls, "stringWithUTF8String:", &stringWithUTF8StringMethod,
                                      "@@:r*");
        }
        if (std::string_view(name) == "NSData") {
            runtime.define(cls, "bytes", &bytesMethod, "r^v@:");
            runtime.define(cls, "length", &dataLengthMethod, "Q@:");
        }
        if (std::string_view(name) == "NSDictionary") {
            runtime.define(cls, "objectForKey:", &objectForKeyMethod, "@@:@");
            runtime.defineClassMethod(
                cls, "dictionaryWithObject:forKey:", &dictionaryWithObjectMethod, "@@:@@");
        }
        if (std::string_view(name) == "NSArray") {
            runtime.defineClassMethod(cls, "arrayWithObject:", &arrayWithObjectMethod, "@@:@");
            runtime.define(cls, "count", &countMethod, "Q@:");
            runtime.define(cls, "objectAtIndex:", &objectAtIndexMethod, "@@:Q");
        }
    }
}

} // namespace foundation
