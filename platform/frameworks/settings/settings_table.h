#pragma once

// A page of the Settings app drawn as the platform's grouped table does (the light look of iOS 9
// and 10): a navigation bar with the page's title and a back button, then on the grey ground
// groups of white 44-point rows, their headers above and footers below in small grey text. Each
// row is a control identified as its cell is; the views send their actions to `target`:
//   cellTapped:    a row was tapped (its identifier is the sender's)
//   sliderMoved:   a row's slider moved (the finger on it, or lifted)
//   fieldEdited:   a row's field ended an edit
//   goBack         the back button
//   tableDragged:  a finger drags the table

#include "platform/frameworks/settings/settings_pages.h"
#include "platform/uikit/UIView.h"

#include <memory>

namespace frameworks::settings {

// The page's views, filling `size`; the table scrolled down by `offset` points.
std::shared_ptr<UIView> pageView(const Page& page, CGSize size, double offset,
                                 const objc::Id& target);

// The identifier of the row a view belongs to: its own, or its nearest parent's.
std::string rowIdentifierOf(const UIView& view);

// How far the table of a page drawn at `size` can scroll down.
double largestOffset(const UIView& page);

} // namespace frameworks::settings
