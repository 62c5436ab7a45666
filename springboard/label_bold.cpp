#include "springboard/label_bold.h"

#include "Foundation/NSAttributedString.h"
#include "UIKit/UILabel.h"

#include <algorithm>
#include <string>

using objc::NSMutableAttributedString;
using objc::NSString;
using objc::UIFont;
using objc::UILabel;

namespace {

// Cutting the location first keeps the subtraction from wrapping below zero. With a text length of
// 5, {3, 10} becomes {3, 2} and {9, 2} becomes {5, 0}.
NSRange clampedToText(NSRange range, NSUInteger textLength) {
    NSUInteger location = std::min(range.location, textLength);
    NSUInteger length = std::min(range.length, textLength - location);
    return {location, length};
}

bool isLabel(const objc::Id& object) {
    return objc::isKindOfClass(object, objc::objc_getClass(UILabel::className));
}

void boldOccurrence(const UILabel& label, const NSString& substring) {
    const NSRange found = label.text().rangeOfString(substring);
    boldRange(label, found.location == NSNotFound ? NSRange{} : found);
}

void UILabel_boldRange(objc::Id self, objc::SEL, NSRange range) {
    boldRange(self, range);
}

void UILabel_boldSubstring(objc::Id self, objc::SEL, objc::Id substring) {
    if (isLabel(self)) boldOccurrence(self, substring);
}

} // namespace

void boldRange(const objc::Id& label, NSRange range) {
    if (!isLabel(label)) return;
    const UILabel typed = label;
    NSString text = typed.text();
    if (!text) text = NSString::stringWithUTF8String("");
    NSMutableAttributedString rich = objc::alloc<NSMutableAttributedString>().initWithString(text);
    range = clampedToText(range, rich.length());
    if (range.length > 0) {
        const UIFont font = typed.font();
        const CGFloat size = font ? font.pointSize() : 17;
        rich.addAttribute(objc::NSFontAttributeName(), UIFont::boldSystemFontOfSize(size), range);
    }
    typed.setAttributedText(rich);
}

void boldSubstring(const objc::Id& label, std::string_view substring) {
    if (isLabel(label))
        boldOccurrence(label, NSString::stringWithUTF8String(std::string(substring)));
}

void addCustomUILabelMethods() {
    objc::Class label = objc::objc_getClass(UILabel::className);
    if (!label) return;
    objc::class_addMethod(label, objc::sel_registerName("boldRange:"), &UILabel_boldRange,
                          "v@:{_NSRange=QQ}");
    objc::class_addMethod(label, objc::sel_registerName("boldSubstring:"), &UILabel_boldSubstring,
                          "v@:@");
}
