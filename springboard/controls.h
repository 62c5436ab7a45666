#pragma once

// What the alert window and the long look build their controls from: the installed images, the
// user's switches.

#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

#include <string>
#include <type_traits>
#include <vector>

inline const std::string kAssets = "/Library/Application Support/Orlet/";

// An installed image drawn in its view's tint; none when the file is missing.
objc::UIImage installedImage(const std::string& file);

// The switch identifiers in display order, read afresh: the user's list, or the default five.
std::vector<std::string> enabledSwitches();

// `[[View alloc] initWithFrame:frame]`.
template <class View> View viewWithFrame(CGRect frame) {
    return objc::alloc<View>().initWithFrame(frame);
}

// The view, carrying `identifier` (the name of what holds it) for the device's queries.
template <class View>
requires std::is_base_of_v<objc::UIView, View> View named(View view, const char* identifier) {
    view.setAccessibilityIdentifier(objc::NSString::stringWithUTF8String(identifier));
    return view;
}
