#pragma once

// The old text form of property lists, which tweak templates still write for filter lists:
//
//   { Filter = { Bundles = ( "com.apple.springboard" ); }; }
//
// Dictionaries `{ key = value; … }` (every entry ends in `;`, a later key replaces an earlier
// one), arrays `( item, item, … )` (a comma may follow the last item), strings quoted with `"` or
// `'` or bare (letters, digits and `_ $ / : . -`), data `<0fbd 77>` (hex digits, white space
// anywhere), and comments `// …` and `/* … */` wherever white space may stand. Every scalar is a
// string: `YES` and `5` are texts, which the platform's conversions read as a boolean or a number.
//
// Quoted strings know the escapes \a \b \f \n \r \t \v, \" \' \\, octal \NNN up to \177, and
// \UXXXX (one to four hex digits; a pair of escapes for a character beyond U+FFFF); any other
// escaped character stands for itself. The text must be UTF-8 (a leading byte-order mark is
// skipped).
//
// libplist as installed here reads only the XML and binary forms; parsePropertyList (plist.h)
// falls back to this reader for everything else.

#include "platform/foundation/plist_nesting.h"
#include "platform/foundation/value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

struct TextPlistLimits {
    // The text itself: far more than any settings file or filter list.
    std::size_t bytes = std::size_t{16} << 20;
    // How deep values nest, the root being level 1: as for the other forms.
    std::size_t depth = plistNestingLimit;
    // Values in all (containers, their items and a dictionary's keys alike): as for the other
    // forms, whose nodes count the same way.
    std::size_t values = plistNodeLimit;
};

// The value a text holds, or why it holds none: where the reader stopped ("line 3: expected ';'
// after the value of \"Bundles\", found '}'") or which limit the text passed.
struct TextPlistReading {
    std::optional<Value> value;
    std::string error; // empty when there is a value
};

TextPlistReading parseTextPropertyList(std::string_view text, const TextPlistLimits& limits = {});

} // namespace foundation
