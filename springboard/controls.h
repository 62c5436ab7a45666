#pragma once

// What the alert window and the long look build their controls from: the installed images, the
// user's switches.

#include "platform/runtime/objc.h"
#include "platform/uikit/UIImage.h"

#include <memory>
#include <string>
#include <vector>

inline const std::string kAssets = "/Library/Application Support/Orlet/";

// An installed image drawn in its view's tint; none when the file is missing.
std::shared_ptr<UIImage> templateImage(const std::string& file);

// The switch identifiers in display order, read afresh: the user's list, or the default five.
std::vector<std::string> enabledSwitches();

// The view, carrying `identifier` (the name of what holds it) for the device's queries.
template <class T> std::shared_ptr<T> named(std::shared_ptr<T> view, const char* identifier) {
    view->setAccessibilityIdentifier(identifier);
    return view;
}
