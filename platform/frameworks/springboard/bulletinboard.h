#pragma once

// BulletinBoard's classes: a bulletin (`BBBulletinRequest`, with its `BBAction`s and their
// `BBAppearance`s) and `BBObserver`, with the platform's usual behaviour. Asked for its icon with
// `sectionIconImageWithFormat:`, a bulletin answers its section's own icon, drawn by make-assets.
// SpringBoard publishes bulletins and shows them (see banner_controller.h).

#include "platform/foundation/environment.h"
#include "platform/runtime/objc.h"

#include <optional>
#include <string>
#include <vector>

namespace frameworks {

class BBAppearance final : public objc::Object {
public:
    std::string title;
};

class BBAction final : public objc::Object {
public:
    std::string identifier;
    long actionType = 0;
    objc::Id appearance;
    std::string remoteServiceBundleIdentifier;
    std::string remoteViewControllerClassName;
    bool authenticationRequired = false;
    long activationMode = 0;
};

class BBBulletinRequest final : public objc::Object {
public:
    std::string sectionID;
    std::string title;
    std::string message;
    std::string bulletinID;
    std::string bulletinVersionID;
    std::string recordID;
    bool clearable = false;
    // None until `setSupplementaryActions:` is sent; the objects of the array it was given.
    std::optional<std::vector<objc::Id>> supplementaryActions;
};

// Registers the BulletinBoard classes that the system has.
void registerBulletinBoardClasses(const platform::Profile& profile);

} // namespace frameworks
