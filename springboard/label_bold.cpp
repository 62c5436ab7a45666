/*
 * Bolds one stretch of a label by building a new attributed string from its plain text and setting
 * it back. The substring form only finds a range and hands it to the range form, which does the
 * work. The two runtime methods are thin entries that pass their arguments on to the same
 * functions.
 */
#include "springboard/label_bold.h"

#include "platform/foundation/value.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>

namespace {

// Cutting the location first keeps the subtraction from wrapping below zero. With a text length of
// 5, {3, 10} becomes {3, 2} and {9, 2} becomes {5, 0}.
NSRange clampedToText(NSRange range, NSUInteger textLength) {
    NSUInteger location = std::min(range.location, textLength);
    NSUInteger length = std::min(range.length, textLength - location);
    return {location, length};
}

void UILabel_boldRange(objc::Id self, objc::SEL, NSRange range) {
    boldRange(self, range);
}

void UILabel_boldSubstring(objc::Id self, objc::SEL, objc::Id substring) {
    const foundation::Value text = foundation::unbox(substring);
    boldSubstring(self, text.textOr(""));
}

} // namespace

void boldRange(const objc::Id& label, NSRange range) {
    auto typed = label.as<UILabel>();
    if (!typed) return;
    auto rich = objc::make<NSMutableAttributedString>(NSMutableAttributedString::className);
    rich->initWithString(typed->text());
    range = clampedToText(range, rich->length());
    if (range.length > 0) {
        const CGFloat size = typed->font() ? typed->font()->pointSize() : 17;
        rich->setAttributes({{NSFontAttributeName, objc::Id(UIFont::boldSystemFontOfSize(size))}},
                            range);
    }
    // Set for an empty range too, which clears a stretch bolded earlier.
    typed->setAttributedText(rich);
}

void boldSubstring(const objc::Id& label, std::string_view substring) {
    auto typed = label.as<UILabel>();
    if (!typed) return;
    const NSRange found = rangeOfString(typed->text(), substring);
    boldRange(label, found.location == NSNotFound ? NSRange{} : found);
}

void addCustomUILabelMethods() {
    // A category is part of the class from the start, not a change made at run time: defined,
    // not recorded among the plug-in's hooks.
    objc::Class label = objc::objc_getClass(UILabel::className);
    if (!label) return;
    auto& runtime = objc::Runtime::shared();
    runtime.define(label, "boldRange:", &UILabel_boldRange, "v@:{_NSRange=QQ}");
    runtime.define(label, "boldSubstring:", &UILabel_boldSubstring, "v@:@");
}
