#pragma once

// What every framework's registration shares: its classes, added when the device's system has
// them, new instances of classes known by name, and the one shared instance of a class that
// answers `sharedInstance`.

#include "platform/foundation/environment.h"
#include "platform/runtime/objc.h"

#include <span>

namespace frameworks {

// A class a framework adds, under its superclass, when the system has it.
struct ClassRow {
    const char* name;
    const char* superclass;
    objc::Factory factory = nullptr;
};

// Registers the rows in order, superclasses first: a row whose class the system lacks is skipped,
// and with it every row under it.
void registerClassRows(const platform::Profile& profile, std::span<const ClassRow> rows);

// A new instance of the class registered as `className`; none when the process has no such class.
objc::Id newInstanceOf(const char* className);

// The one shared instance of a class, made on first use; none for no class.
objc::Id sharedInstanceOf(objc::Class cls);
objc::Id sharedInstanceOf(const char* className);
// `+sharedInstance`, for a framework to define on its classes.
objc::Id sharedInstanceMethod(objc::Id self, objc::SEL);
// A process being set up has made none yet.
void forgetSharedInstances();

} // namespace frameworks
