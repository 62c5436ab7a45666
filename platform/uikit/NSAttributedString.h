#pragma once

// Text with attributes over ranges. Ranges count UTF-16 code units, as the platform's strings do;
// the text itself is kept in UTF-8.

#include "Foundation/NSObjCRuntime.h"
#include "platform/runtime/objc.h"

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The length of a UTF-8 text in UTF-16 code units.
NSUInteger utf16Length(std::string_view text);
// `rangeOfString:`: the first literal, case-sensitive occurrence, in UTF-16 units; location
// NSNotFound and length 0 when there is none or `needle` is empty.
NSRange rangeOfString(std::string_view text, std::string_view needle);

// Attribute names, and a run's attributes (the values are platform objects such as a UIFont).
inline constexpr const char* NSFontAttributeName = "NSFont";
inline constexpr const char* NSForegroundColorAttributeName = "NSColor";
using NSAttributes = std::map<std::string, objc::Id, std::less<>>;

class NSAttributedString : public objc::Object {
public:
    static constexpr const char* className = "NSAttributedString";

    struct Run {
        NSRange range;
        NSAttributes attributes;
    };

    void initWithString(std::string text);
    void initWithString(std::string text, NSAttributes attributes);

    const std::string& string() const { return text_; }
    NSUInteger length() const { return length_; }
    // The attributes at a UTF-16 index; `effectiveRange` (if given) receives its run's range.
    NSAttributes attributesAtIndex(NSUInteger index, NSRange* effectiveRange = nullptr) const;
    // The runs in order, covering the whole text; neighbours never have equal attributes.
    const std::vector<Run>& runs() const { return runs_; }
    std::shared_ptr<NSAttributedString> copy() const;

protected:
    std::string text_;
    NSUInteger length_ = 0;
    std::vector<Run> runs_;
};

class NSMutableAttributedString final : public NSAttributedString {
public:
    static constexpr const char* className = "NSMutableAttributedString";

    // Replaces all attributes of `range` by `attributes`. A range beyond the text raises
    // NSRangeException.
    void setAttributes(NSAttributes attributes, NSRange range);
    void addAttribute(const std::string& name, objc::Id value, NSRange range);
    void removeAttribute(const std::string& name, NSRange range);

private:
    template <class Change> void changeRange(NSRange range, Change change);
};
