/*
 * Locates bundle folders in the device's files, reads their Info.plist and finds files inside
 * them. A bundle keeps its device path, which becomes a host path only when the disk is checked.
 * The free functions are the message side: they unbox arguments, call the class and box the
 * answer, turning an empty string into nil. The main bundle is the exception, filled from the
 * environment without reading the disk.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/plist.h"

#include <filesystem>
#include <system_error>

using objc::Id;
using objc::SEL;

namespace {

bool deviceFileExists(const std::string& devicePath, bool folder) {
    // With an error code, a missing or unreadable path answers false instead of raising. The kind
    // must match as well: a folder is not accepted as a file, nor a file as a folder.
    std::error_code error;
    auto status =
        std::filesystem::status(platform::Environment::current().hostPath(devicePath), error);
    return !error && (folder ? std::filesystem::is_directory(status)
                             : std::filesystem::is_regular_file(status));
}

Id bundleWithPath(Id, SEL, Id path) {
    foundation::Value text = foundation::unbox(path);
    return text.isText() ? Id(NSBundle::bundleWithPath(*text.text())) : Id();
}

Id mainBundle(Id, SEL) {
    return Id(NSBundle::mainBundle());
}

Id bundleIdentifier(Id self, SEL) {
    auto bundle = self.as<NSBundle>();
    std::string identifier = bundle ? bundle->bundleIdentifier() : "";
    return identifier.empty() ? Id() : foundation::box(foundation::Value(identifier));
}

Id bundlePath(Id self, SEL) {
    auto bundle = self.as<NSBundle>();
    return bundle ? foundation::box(foundation::Value(bundle->bundlePath())) : Id();
}

Id infoDictionary(Id self, SEL) {
    auto bundle = self.as<NSBundle>();
    return bundle ? foundation::box(bundle->infoDictionary()) : Id();
}

Id pathForResourceOfType(Id self, SEL, Id name, Id type) {
    auto bundle = self.as<NSBundle>();
    if (!bundle) return Id();
    // A type that is not text becomes empty and means "no extension"; a name that is not text
    // becomes empty and finds nothing.
    std::string found = bundle->pathForResource(foundation::unbox(name).textOr(""),
                                                foundation::unbox(type).textOr(""));
    return found.empty() ? Id() : foundation::box(foundation::Value(found));
}

} // namespace

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& devicePath) {
    if (!deviceFileExists(devicePath, true)) return nullptr;
    objc::Class cls = objc::objc_getClass("NSBundle");
    auto bundle = cls ? cls->createInstance().as<NSBundle>() : std::make_shared<NSBundle>();
    bundle->path_ = devicePath;
    bundle->info_ = foundation::dictionaryWithContentsOfFile(
        platform::stringByAppendingPathComponent(devicePath, "Info.plist"));
    // A missing or unusable Info.plist leaves no dictionary here. Replacing it keeps the rule that
    // a bundle from this factory has a dictionary, possibly an empty one.
    if (!bundle->info_.dictionary()) bundle->info_ = foundation::Value(foundation::Dictionary{});
    return bundle;
}

// Made afresh on each call: an object kept across a new set-up would outlive its class.
std::shared_ptr<NSBundle> NSBundle::mainBundle() {
    const std::string& identifier = platform::Environment::current().bundleIdentifier;
    objc::Class cls = objc::objc_getClass("NSBundle");
    auto main = cls ? cls->createInstance().as<NSBundle>() : std::make_shared<NSBundle>();
    // The process's own folder is not part of the device's files.
    main->path_.assign(1, '/');
    foundation::Dictionary info;
    // The key is left out rather than stored empty, so the dictionary does not claim an identifier
    // the process lacks.
    if (!identifier.empty()) info.emplace("CFBundleIdentifier", foundation::Value(identifier));
    main->info_ = foundation::Value(info);
    return main;
}

std::string NSBundle::bundleIdentifier() const {
    return info_.objectForKey("CFBundleIdentifier").textOr("");
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type) const {
    // "Info" with type "plist" gives "Info.plist"; with an empty type the name is taken whole. A
    // name such as "en.lproj/Main" is refused below for its slash, although it would lie inside
    // the bundle, and "." fails the final check because it is a folder.
    std::string file = type.empty() ? name : name + "." + type;
    // Only files of the bundle itself: no way out of its folder.
    if (name.empty() || file.find('/') != std::string::npos || file == "..") return "";
    std::string path = platform::stringByAppendingPathComponent(path_, file);
    return deviceFileExists(path, false) ? path : "";
}

void registerBundleClasses() {
    auto& runtime = objc::Runtime::shared();
    objc::Class bundle =
        runtime.registerClass("NSBundle", "NSObject", objc::factoryFor<NSBundle>());
    // The last argument is the type encoding, result first, then receiver, selector and arguments:
    // `@` is an object and `:` a selector, so "@@:@" takes one object and returns one.
    runtime.defineClassMethod(bundle, "bundleWithPath:", &bundleWithPath, "@@:@");
    runtime.defineClassMethod(bundle, "mainBundle", &mainBundle, "@@:");
    runtime.define(bundle, "bundleIdentifier", &bundleIdentifier, "@@:");
    runtime.define(bundle, "bundlePath", &bundlePath, "@@:");
    runtime.define(bundle, "infoDictionary", &infoDictionary, "@@:");
    runtime.define(bundle, "pathForResource:ofType:", &pathForResourceOfType, "@@:@@");
}
