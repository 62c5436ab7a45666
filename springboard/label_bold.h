#pragma once

// CustomUILabel: a label extension that makes one stretch of a label's current text bold, in the
// system font's bold face at the label's own point size. Each call starts again from the plain
// text, so exactly one stretch is bold afterwards. An object that is no label is left alone.
// Also UILabel's `boldRange:` ("v@:{_NSRange=QQ}") and `boldSubstring:` ("v@:@") once
// `addCustomUILabelMethods` has run: a category of the plug-in's image, added as it loads.

#include "Foundation/NSObjCRuntime.h"
#include "objc/runtime.h"

#include <string_view>

// A range reaching beyond the text is cut at its end, so a stale range never raises.
void boldRange(const objc::Id& label, NSRange range);
// Bolds the first literal, case-sensitive occurrence of `substring`. When there is none (or the
// text is empty) no stretch is bold.
void boldSubstring(const objc::Id& label, std::string_view substring);

// Adds the two methods to UILabel; a second call changes nothing.
void addCustomUILabelMethods();
