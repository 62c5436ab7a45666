#pragma once

// A bundle folder on the device: `bundleWithPath:` answers none when there is no folder at the
// path; `bundlePath`, `infoDictionary` (its Info.plist, an empty dictionary when it has none),
// `bundleIdentifier` (its CFBundleIdentifier, none without one) and `pathForResource:ofType:`.
// `mainBundle` is the process's own bundle, whose identifier is the process's.

#include "platform/foundation/value.h"

#include <memory>
#include <string>

class NSBundle final : public objc::Object {
public:
    // None when the device has no folder at `devicePath`.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& devicePath);
    static std::shared_ptr<NSBundle> mainBundle();

    const std::string& bundlePath() const { return path_; }
    const foundation::Value& infoDictionary() const { return info_; }
    // Empty when the bundle has none.
    std::string bundleIdentifier() const;
    // The device path of a file of the bundle; empty when it has no such file.
    std::string pathForResource(const std::string& name, const std::string& type) const;

private:
    std::string path_;
    foundation::Value info_;
};

void registerBundleClasses();
