#pragma once

// Property lists read and written with libplist, XML and binary alike, and read in the old text
// form too (plist_text.h), as the platform's readers take all three.

#include "platform/foundation/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

// The value a property list holds; none for bytes that are no property list, or one nested
// absurdly deep (plist_nesting.h).
std::optional<Value> parsePropertyList(const std::vector<std::uint8_t>& bytes);

// The same reading, with the reason when there is no value: "no readable binary property list",
// or where the text form stopped (line 3: expected ';' after the value of "Bundles"…).
struct PropertyListReading {
    std::optional<Value> value;
    std::string error; // empty when there is a value
};
PropertyListReading readPropertyListBytes(const std::vector<std::uint8_t>& bytes);

// Far above any property list a tweak or the system keeps (a few KiB): a file larger is not read.
inline constexpr std::uintmax_t kLargestPropertyList = 16 * 1024 * 1024;

// The property list in the file at `hostPath`; none for a missing or unreadable file, one larger
// than kLargestPropertyList (measured before it is read), or bytes that are no property list.
std::optional<Value> readPropertyList(const std::string& hostPath);

enum class PlistFormat { Xml, Binary };
std::vector<std::uint8_t> serializePropertyList(const Value& value, PlistFormat format);

} // namespace foundation
