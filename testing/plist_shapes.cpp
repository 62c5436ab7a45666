/*
 * Builds property lists as raw bytes, in binary and XML form, whose depth, sharing or cycles
 * strain a reader. The binary shapes are first laid out as lists of object numbers, and one common
 * writer turns those into header, objects, offset table and trailer. The XML shape is plain
 * repeated text.
 */
#include "testing/plist_shapes.h"

namespace plist_shapes {
namespace {

void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A binary list of arrays only, object 0 the root; each entry names the objects one array holds.
std::vector<std::uint8_t> arrays(const std::vector<std::vector<std::uint32_t>>& objects) {
    std::vector<std::uint8_t> bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint64_t> offsets;
    for (const auto& references : objects) {
        offsets.push_back(bytes.size());
        // The low four bits hold the count, so this short form fits at most 14 references; the
        // shapes here use up to two.
        bytes.push_back(static_cast<std::uint8_t>(0xA0 | references.size()));
        for (std::uint32_t reference : references)
            appendBigEndian(bytes, reference, 4);
    }
    // For two nested arrays, object 0 starts at 8 and takes 5 bytes, object 1 starts at 13 and
    // takes 1, so the table starts at 14.
    std::uint64_t table = bytes.size();
    for (std::uint64_t offset : offsets)
        appendBigEndian(bytes, offset, 4);
    // Padding that brings the trailer to its fixed 32 bytes: 6 + 1 + 1 + 8 + 8 + 8.
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(4); // offset width
    bytes.push_back(4); // reference width
    appendBigEndian(bytes, objects.size(), 8);
    appendBigEndian(bytes, 0, 8);
    appendBigEndian(bytes, table, 8);
    return bytes;
}

} // namespace

std::vector<std::uint8_t> nestedBinary(std::size_t depth) {
    std::vector<std::vector<std::uint32_t>> objects(depth);
    // Comparing `i + 1` keeps a depth of 0 from wrapping round. The last array stays empty and
    // ends the chain.
    for (std::size_t i = 0; i + 1 < depth; ++i)
        objects[i] = {static_cast<std::uint32_t>(i + 1)};
    return arrays(objects);
}

std::vector<std::uint8_t> nestedXml(std::size_t depth) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (std::size_t i = 0; i < depth; ++i)
        text += "<array>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "</array>";
    text += "</plist>\n";
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> sharedBinary(std::size_t levels) {
    std::vector<std::vector<std::uint32_t>> objects(levels);
    for (std::size_t i = 0; i + 1 < levels; ++i)
        objects[i] = {static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i + 1)};
    return arrays(objects);
}

std::vector<std::uint8_t> cyclicBinary() {
    return arrays({{0}});
}

} // namespace plist_shapes
