/*
 * Stores UTF-8 text with a list of attribute runs measured in UTF-16 units, and offers both to the
 * runtime as methods. Setting the text measures it once and starts a single run; each later edit
 * goes through changeRange, which cuts, changes and rejoins the runs. The runtime methods at the
 * end convert their arguments and call the same C++ methods.
 */
#include "platform/uikit/NSAttributedString.h"

#include "platform/uikit/registration.h"

#include <algorithm>

namespace {

// The UTF-16 units of the character starting with `lead` (a malformed byte counts as one unit).
NSUInteger utf16UnitsOf(unsigned char lead) {
    // Four-byte sequences, whose lead byte is 0xF0 or above, encode characters beyond U+FFFF,
    // which take a surrogate pair in UTF-16.
    return lead >= 0xF0 && lead < 0xF8 ? 2 : 1;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

// Counts lead bytes and skips continuations. An ASCII letter, the euro sign and an emoji take 1 +
// 3 + 4 bytes but give 1 + 1 + 2 = 4 units.
NSUInteger utf16Length(std::string_view text) {
    NSUInteger length = 0;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (!isContinuation(byte)) length += utf16UnitsOf(byte);
    }
    return length;
}

NSRange rangeOfString(std::string_view text, std::string_view needle) {
    if (needle.empty()) return {NSNotFound, 0};
    std::size_t at = text.find(needle);
    if (at == std::string_view::npos) return {NSNotFound, 0};
    // The search works in bytes, so the offset is converted by measuring the text before the
    // match. In "éab", "b" sits at byte 3 but at UTF-16 location 2.
    return {utf16Length(text.substr(0, at)), utf16Length(needle)};
}

void NSAttributedString::initWithString(std::string text) {
    initWithString(std::move(text), {});
}

void NSAttributedString::initWithString(std::string text, NSAttributes attributes) {
    text_ = std::move(text);
    length_ = utf16Length(text_);
    runs_.clear();
    // Empty text has no run, so the attributes passed with it are dropped.
    if (length_ > 0) runs_.push_back({{0, length_}, std::move(attributes)});
}

NSAttributes NSAttributedString::attributesAtIndex(NSUInteger index,
                                                   NSRange* effectiveRange) const {
    for (const Run& run : runs_)
        if (index >= run.range.location && index < run.range.location + run.range.length) {
            if (effectiveRange) *effectiveRange = run.range;
            return run.attributes;
        }
    throw objc::NSException("NSRangeException", "index " + std::to_string(index) +
                                                    " beyond the text's length " +
                                                    std::to_string(length_));
}

// The result is the plain class even when the source is mutable. It has its own text and runs, so
// later edits to the source do not reach it.
std::shared_ptr<NSAttributedString> NSAttributedString::copy() const {
    auto copy = uikit::instanceOf<NSAttributedString>();
    copy->text_ = text_;
    copy->length_ = length_;
    copy->runs_ = runs_;
    return copy;
}

// Splits the runs at the range's ends, changes the runs inside it, then merges equal neighbours.
template <class Change> void NSMutableAttributedString::changeRange(NSRange range, Change change) {
    // Compared by subtraction because location + length could wrap: location 3 with the largest
    // length would come out as 2 and pass.
    if (range.location > length_ || range.length > length_ - range.location)
        throw objc::NSException("NSRangeException", "range {" + std::to_string(range.location) +
                                                        ", " + std::to_string(range.length) +
                                                        "} beyond the text's length " +
                                                        std::to_string(length_));
    NSUInteger end = range.location + range.length;
    std::vector<Run> split;
    for (const Run& run : runs_) {
        NSUInteger start = run.range.location, stop = start + run.range.length;
        std::vector<NSUInteger> cuts = {start};
        // For a run {0, 10} and range {3, 4} the cuts are 0, 3, 7 and 10, giving pieces {0, 3},
        // {3, 4} and {7, 3}, of which only the middle one changes.
        for (NSUInteger cut : {range.location, end})
            if (cut > start && cut < stop) cuts.push_back(cut);
        cuts.push_back(stop);
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            Run piece{{cuts[i], cuts[i + 1] - cuts[i]}, run.attributes};
            // Testing the start is enough, since no piece crosses an end of the range. An empty
            // range changes nothing, and the pieces it cut are merged again below.
            if (piece.range.location >= range.location && piece.range.location < end)
                change(piece.attributes);
            split.push_back(std::move(piece));
        }
    }
    runs_.clear();
    for (Run& run : split) {
        // Pieces are in order and without gaps, so adding the length is all a merge needs.
        if (!runs_.empty() && runs_.back().attributes == run.attributes)
            runs_.back().range.length += run.range.length;
        else
            runs_.push_back(std::move(run));
    }
}

void NSMutableAttributedString::setAttributes(NSAttributes attributes, NSRange range) {
    // Copied, not moved, because the change may run on several pieces.
    changeRange(range, [&](NSAttributes& current) { current = attributes; });
}

void NSMutableAttributedString::addAttribute(const std::string& name, objc::Id value,
                                             NSRange range) {
    changeRange(range, [&](NSAttributes& current) { current[name] = value; });
}

void NSMutableAttributedString::removeAttribute(const std::string& name, NSRange range) {
    // Erasing a name a piece lacks does nothing, and runs that differed only in that name become
    // one.
    changeRange(range, [&](NSAttributes& current) { current.erase(name); });
}

namespace uikit {

using objc::Id;
using objc::SEL;

namespace {

// An attributes dictionary as a run keeps it: a dictionary of objects, or a property-list
// dictionary whose values are boxed.
NSAttributes attributesOf(const Id& dictionary) {
    // When neither form yields entries the map stays empty, and setAttributes then clears the
    // range.
    NSAttributes attributes;
    if (const auto* entries = foundation::entriesOf(dictionary)) {
        attributes.insert(entries->begin(), entries->end());
        return attributes;
    }
    foundation::Value value = foundation::unbox(dictionary);
    if (const foundation::Dictionary* entries = value.dictionary())
        for (const auto& [name, entry] : *entries)
            attributes.emplace(name, foundation::box(entry));
    return attributes;
}

std::shared_ptr<NSMutableAttributedString> mutableOf(const Id& self) {
    return receiver<NSMutableAttributedString>(self);
}

} // namespace

// The runtime's face of the classes: what plug-ins send by name or replace.
void defineAttributedStringMethods(objc::Class plain, objc::Class changing) {
    define(
        plain, "initWithString:",
        +[](Id self, SEL, Id text) -> Id {
            receiver<NSAttributedString>(self)->initWithString(textOf(text));
            return self;
        },
        "@@:@");
    define(
        plain, "string",
        +[](Id self, SEL) { return boxText(receiver<NSAttributedString>(self)->string()); }, "@@:");
    define(
        plain, "length", +[](Id self, SEL) { return receiver<NSAttributedString>(self)->length(); },
        "Q@:");
    define(
        changing, "setAttributes:range:",
        +[](Id self, SEL, Id attributes, NSRange range) {
            // The range is passed on unchecked; changeRange raises if it goes beyond the text.
            mutableOf(self)->setAttributes(attributesOf(attributes), range);
        },
        "v@:@{_NSRange=QQ}");
    define(
        changing, "addAttribute:value:range:",
        +[](Id self, SEL, Id name, Id value, NSRange range) {
            mutableOf(self)->addAttribute(textOf(name), value, range);
        },
        "v@:@@{_NSRange=QQ}");
}

} // namespace uikit
