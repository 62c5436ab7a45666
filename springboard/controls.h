#pragma once

// What the alert window and the long look build their controls from: the installed images, the
// user's switches.

#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"
#include "platform/uikit/UIImage.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

inline const std::string kAssets = "/Library/Application Support/Orlet/";

// An installed image drawn in its view's tint; none when the file is missing.
objc::UIImage installedImage(const std::string& file);

// The switch identifiers in display order, read afresh: the user's list, or the default five.
std::vector<std::string> enabledSwitches();

// The view, carrying `identifier` (the name of what holds it) for the device's queries.
template <class View>
requires std::is_base_of_v<objc::UIView, View> View named(View view, const char* identifier) {
    view.setAccessibilityIdentifier(objc::NSString::stringWithUTF8String(identifier));
    return view;
}

// The long look's forms of the two, for as long as it holds its views as the stand-in's objects.
std::shared_ptr<::UIImage> templateImage(const std::string& file);
template <class T> std::shared_ptr<T> named(std::shared_ptr<T> view, const char* identifier) {
    view->setAccessibilityIdentifier(identifier);
    return view;
}
