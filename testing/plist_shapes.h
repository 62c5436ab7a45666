#pragma once

// Property lists of awkward shapes, made at test time: nested far deeper than any reader takes,
// sharing objects so a few bytes name billions of nodes, or holding themselves.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plist_shapes {

// `depth` arrays, each holding the next.
std::vector<std::uint8_t> nestedBinary(std::size_t depth);
std::vector<std::uint8_t> nestedXml(std::size_t depth);
// `levels` arrays, each holding the next one twice: 2^levels nodes once expanded.
std::vector<std::uint8_t> sharedBinary(std::size_t levels);
// An array that holds itself.
std::vector<std::uint8_t> cyclicBinary();

} // namespace plist_shapes
