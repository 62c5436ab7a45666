/*
 * Adds framework classes to the runtime where the system has them, and hands out new or shared
 * instances by class. The three shared-instance entry points meet in one process-wide map from
 * class to object, which holds each object until the map is cleared.
 */
#include "platform/frameworks/classes.h"

#include <map>

namespace frameworks {
namespace {

std::map<objc::Class, objc::Id>& sharedInstances() {
    static std::map<objc::Class, objc::Id> instances;
    return instances;
}

} // namespace

void registerClassRows(const platform::Profile& profile, std::span<const ClassRow> rows) {
    auto& runtime = objc::Runtime::shared();
    for (const ClassRow& row : rows)
        if (platform::systemHasClass(profile, row.name) && objc::objc_getClass(row.superclass))
            runtime.registerClass(row.name, row.superclass, row.factory);
}

objc::Id newInstanceOf(const char* className) {
    objc::Class cls = objc::objc_getClass(className);
    return cls ? cls->createInstance() : objc::Id();
}

objc::Id sharedInstanceOf(objc::Class cls) {
    if (!cls) return objc::Id();
    // Map references survive later insertions, so this one holds even if creating the instance
    // asks for another class's shared instance.
    objc::Id& instance = sharedInstances()[cls];
    if (!instance) instance = cls->createInstance();
    return instance;
}

objc::Id sharedInstanceOf(const char* className) {
    return sharedInstanceOf(objc::objc_getClass(className));
}

objc::Id sharedInstanceMethod(objc::Id self, objc::SEL) {
    return sharedInstanceOf(self.as<objc::ClassObject>().get());
}

void forgetSharedInstances() {
    sharedInstances().clear();
}

} // namespace frameworks
