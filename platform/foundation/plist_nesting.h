#pragma once

// How far a property list nests, measured without recursion. libplist's binary reader, its
// freeing of a tree and our conversion into values all recurse once a level, so a file nested a
// hundred thousand deep would overflow the stack of the process that reads it; the readers refuse
// such a file instead, as the platform's own readers refuse absurd nesting.

#include <cstddef>
#include <cstdint>
#include <plist/plist.h>
#include <vector>

namespace foundation {

// Far deeper than any settings file, far shallower than a stack overflows.
constexpr std::size_t plistNestingLimit = 512;
// The nodes a binary list may expand to: its objects may be shared, so a few hundred bytes can
// name billions of nodes, which libplist would build one by one.
constexpr std::uint64_t plistNodeLimit = 1 << 20;

// Whether the bytes of a binary property list ("bplist00…") nest at most plistNestingLimit deep
// and expand to at most plistNodeLimit nodes, with no object that contains itself. Bytes whose
// object table cannot be followed answer false: no reader makes a property list of them either.
bool binaryPlistIsBounded(const std::vector<std::uint8_t>& bytes);

// Whether a parsed tree nests at most plistNestingLimit deep.
bool plistTreeIsBounded(plist_t root);

// Frees a tree of any depth a leaf at a time (plist_free recurses once a level).
void freeDeepPlist(plist_t root);

} // namespace foundation
