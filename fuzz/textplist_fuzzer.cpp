// The old text form of property lists, which a tweak's filter list is often written in and which
// the platform reads wherever a file is neither XML nor binary: any bytes are read or refused with
// a reason. What is read stays within the reader's limits, reads the same through the platform's
// reader, and comes back unchanged through the binary form.

#include "platform/foundation/plist.h"
#include "platform/foundation/plist_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Shape {
    std::size_t depth = 0;
    std::size_t values = 0;
    bool textWithNul = false;
};

// How deep the value nests and how many values it holds (keys included), without recursion.
Shape shapeOf(const foundation::Value& root) {
    Shape shape;
    std::vector<std::pair<const foundation::Value*, std::size_t>> pending{{&root, 1}};
    auto hasNul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        ++shape.values;
        shape.depth = std::max(shape.depth, depth);
        if (const std::string* text = value->text()) shape.textWithNul |= hasNul(*text);
        if (const foundation::Array* array = value->array())
            for (const foundation::Value& item : *array)
                pending.emplace_back(&item, depth + 1);
        if (const foundation::Dictionary* dictionary = value->dictionary())
            for (const auto& [key, item] : *dictionary) {
                ++shape.values;
                shape.textWithNul |= hasNul(key);
                pending.emplace_back(&item, depth + 1);
            }
    }
    return shape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    foundation::TextPlistReading reading = foundation::parseTextPropertyList(text);
    if (reading.value.has_value() == !reading.error.empty()) std::abort();
    if (!reading.value) return 0;

    const foundation::TextPlistLimits limits;
    Shape shape = shapeOf(*reading.value);
    // Keys replaced by later ones were counted when read, so the value may hold fewer.
    if (shape.depth > limits.depth || shape.values > limits.values) std::abort();

    std::vector<std::uint8_t> bytes(data, data + size);
    foundation::PropertyListReading general = foundation::readPropertyListBytes(bytes);
    bool otherForm = text.starts_with("bplist") || text.find('<') != std::string_view::npos;
    if (!otherForm && general.value != reading.value) std::abort();

    // libplist takes texts up to their first NUL, so those cannot come back whole.
    if (shape.textWithNul) return 0;
    auto binary =
        foundation::serializePropertyList(*reading.value, foundation::PlistFormat::Binary);
    if (foundation::parsePropertyList(binary) != reading.value) std::abort();
    return 0;
}
