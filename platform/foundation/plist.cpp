/*
 * Turns property list bytes into a tree of Values and back, with libplist's node tree as the step
 * between. Reading a device file passes through readPropertyList and parsePropertyList to
 * readPropertyListBytes, which bounds the nesting before fromNode walks the tree, and turns to the
 * text parser only when libplist yields nothing and the bytes look neither binary nor XML. Writing
 * goes through toNode and then libplist's XML or binary writer. Dates take a detour through dateOf
 * and dateNode, which read and build the binary form by hand.
 */
#include "platform/foundation/plist.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/plist_dict.h"
#include "platform/foundation/plist_nesting.h"
#include "platform/foundation/plist_text.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace foundation {
namespace {

// Frees a whole tree from its root, so it may own only a root: a node inside a container goes with
// that container.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistNode = std::unique_ptr<void, PlistDeleter>;

// libplist keeps a date as a double of seconds since 2001, but hands it out and takes it in only
// as 32-bit seconds and microseconds: out of that range, or before 2001 with a fraction, the
// double is lost. Its binary form carries the double itself (marker 0x33 and eight big-endian
// bytes), so an exact date goes through a one-object binary list.
constexpr std::uint8_t kDateMarker = 0x33;
// Six bytes, two one-byte sizes and three eight-byte numbers: 6 + 2 + 24 = 32.
constexpr std::size_t kTrailerSize = 32;

// The first byte weighs most, so 01 02 gives 1 * 256 + 2 = 258. No bounds are checked here: the
// caller must have shown that `size` bytes, at most 8, lie in the buffer.
std::uint64_t uncheckedBigEndian(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Has libplist write the date as a binary list, then follows the trailer to it: the top object's
// number, its entry in the offset table, the marker, the eight bytes of the double. A layout that
// does not fit gives 0, the reference date itself.
double dateOf(plist_t node) {
    char* binary = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &binary, &length);
    std::unique_ptr<char, void (*)(void*)> owner(binary, &std::free);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(binary);
    // The smallest list holding a date has 8 bytes of header, 9 of marker and double, 1 of offset
    // table and 32 of trailer: 50 in all.
    if (!bytes || length < 8 + 9 + 1 + kTrailerSize) return 0;
    const std::uint8_t* trailer = bytes + length - kTrailerSize;
    std::size_t offsetSize = trailer[6];
    std::uint64_t top = uncheckedBigEndian(trailer + 16, 8);
    std::uint64_t table = uncheckedBigEndian(trailer + 24, 8);
    // The top object's entry must end inside the buffer: with the table at 17, top object 0 and
    // one-byte offsets it ends at 18, within 50.
    if (offsetSize == 0 || offsetSize > 8 || table + (top + 1) * offsetSize > length) return 0;
    std::uint64_t object = uncheckedBigEndian(bytes + table + top * offsetSize, offsetSize);
    if (object + 9 > length || bytes[object] != kDateMarker) return 0;
    std::uint64_t bits = uncheckedBigEndian(bytes + object + 1, 8);
    return std::bit_cast<double>(bits);
}

plist_t dateNode(double sinceReferenceDate) {
    std::vector<std::uint8_t> bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0', kDateMarker};
    auto bits = std::bit_cast<std::uint64_t>(sinceReferenceDate);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    bytes.push_back(8);              // the offset table: the one object at offset 8
    bytes.insert(bytes.end(), 6, 0); // the trailer: unused
    bytes.push_back(1);              // offset size
    bytes.push_back(1);              // object reference size
    // One object, number 0 on top, and the offset table at 17, behind the 8 header bytes and the 9
    // of the date.
    for (std::uint64_t field : {std::uint64_t{1}, std::uint64_t{0}, std::uint64_t{17}})
        for (int shift = 56; shift >= 0; shift -= 8) // objects, top object, offset table
            bytes.push_back(static_cast<std::uint8_t>(field >> shift));
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::uint32_t>(bytes.size()), &node);
    // Should libplist refuse the bytes, a date of zero stands in, so that toNode still has a node
    // to put in its container.
    return node ? node : plist_new_date(0, 0);
}

// Copies what is below `node` into Values and leaves the nodes to their owner. It calls itself for
// each level of containers, so the nesting must be bounded beforehand, as readPropertyListBytes
// does.
Value fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Negative integers arrive in their two's-complement form.
        return Value(static_cast<long long>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        // By pointer and length: libplist's copying reader aborts on a text holding a NUL byte.
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return Value(text ? std::string(text, length) : std::string());
    }
    // Unlike the string case, which borrows a pointer, this one receives an allocated copy and has
    // to free it.
    case PLIST_KEY: {
        char* text = nullptr;
        plist_get_key_val(node, &text);
        std::string result = text ? text : "";
        std::free(text);
        return Value(result);
    }
    case PLIST_DATE:
        return Value(Date{dateOf(node)});
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        Data data;
        if (bytes) data.bytes.assign(bytes, bytes + length);
        std::free(bytes);
        return Value(data);
    }
    case PLIST_ARRAY: {
        Array array;
        std::uint32_t count = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < count; ++i)
            array.push_back(fromNode(plist_array_get_item(node, i)));
        return Value(array);
    }
    case PLIST_DICT: {
        Dictionary dictionary;
        forEachDictItem(
            node, [&](const char* key, plist_t item) { dictionary.emplace(key, fromNode(item)); });
        return Value(dictionary);
    }
    // A UID becomes a plain integer, so a value read and written again holds an integer node in
    // its place.
    case PLIST_UID: {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return Value(static_cast<long long>(uid));
    }
    default:
        return Value();
    }
}

// Builds a new tree that the caller owns. Appending or setting an item hands it to its container,
// so freeing the root frees them all, and no item may be freed on its own.
plist_t toNode(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Boolean:
        return plist_new_bool(value.boolValue());
    case Value::Kind::Integer:
        return plist_new_uint(static_cast<std::uint64_t>(value.integerValue()));
    case Value::Kind::Real:
        return plist_new_real(value.doubleValue());
    case Value::Kind::Text:
        return plist_new_string(value.text()->c_str());
    case Value::Kind::Date:
        return dateNode(value.date()->sinceReferenceDate);
    case Value::Kind::Data: {
        const auto& bytes = value.data()->bytes;
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Value::Kind::Array: {
        plist_t array = plist_new_array();
        for (const Value& item : *value.array())
            plist_array_append_item(array, toNode(item));
        return array;
    }
    case Value::Kind::Dictionary: {
        plist_t dictionary = plist_new_dict();
        for (const auto& [key, item] : *value.dictionary())
            plist_dict_set_item(dictionary, key.c_str(), toNode(item));
        return dictionary;
    }
    // Containers need a node for each item, so a kind not handled above is written as an empty
    // string rather than left out.
    default:
        return plist_new_string("");
    }
}

// Whether a text that libplist could not read was meant as XML: after white space (and a
// byte-order mark), an XML declaration, a document type or the property list's own element.
bool looksLikeXml(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    return text.starts_with("<?xml") || text.starts_with("<!DOCTYPE") || text.starts_with("<plist");
}

} // namespace

PropertyListReading readPropertyListBytes(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return {std::nullopt, "the property list is empty"};
    // libplist takes lengths of 32 bits, and the cast below would cut a larger size short.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return {std::nullopt, "the property list is larger than 4 GiB"};
    const char* text = reinterpret_cast<const char*>(bytes.data());
    auto length = static_cast<std::uint32_t>(bytes.size());
    // libplist reads a binary list recursively, so its nesting is measured first; its XML reader
    // keeps its own stack, so an XML list is measured once it is a tree.
    bool binary = plist_is_binary(text, length);
    if (binary && !binaryPlistIsBounded(bytes)) {
        std::string limits = std::to_string(plistNestingLimit) +
                             " levels or expands to more than " + std::to_string(plistNodeLimit) +
                             " values";
        return {std::nullopt,
                "no readable binary property list, or one that nests deeper than " + limits};
    }
    plist_t root = nullptr;
    plist_from_memory(text, length, &root);
    // This must come before fromNode, which recurses, and before any PlistNode owns `root`:
    // freeDeepPlist takes the tree apart from its leaves, and an owner would free it a second
    // time.
    if (root && !plistTreeIsBounded(root)) {
        freeDeepPlist(root);
        return {std::nullopt, "the property list nests deeper than " +
                                  std::to_string(plistNestingLimit) + " levels"};
    }
    if (root) {
        PlistNode owner(root);
        return {fromNode(root), ""};
    }
    // Bytes within the nesting limits can still be unreadable to libplist; answering here keeps
    // them away from the text parser.
    if (binary) return {std::nullopt, "no readable binary property list"};
    // Broken XML gets a reason of its own instead of the text parser's account of where it
    // stopped.
    if (looksLikeXml(std::string_view(text, length)))
        return {std::nullopt, "no readable XML property list"};
    TextPlistReading reading = parseTextPropertyList(std::string_view(text, length));
    return {std::move(reading.value), std::move(reading.error)};
}

std::optional<Value> parsePropertyList(const std::vector<std::uint8_t>& bytes) {
    return readPropertyListBytes(bytes).value;
}

std::optional<Value> readPropertyList(const std::string& hostPath) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(hostPath.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) return std::nullopt;
    struct stat info {};
    // The size is asked of the open file, not of the path, so what is measured is the file being
    // read. Exactly 16 MiB still passes; one byte more does not.
    if (fstat(fileno(file.get()), &info) != 0 ||
        static_cast<std::uintmax_t>(info.st_size) > kLargestPropertyList)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[8192];
    std::size_t count = 0;
    // A count of 0 means the end or an error alike, which is why ferror is asked after the loop.
    while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + count);
        if (bytes.size() > kLargestPropertyList) return std::nullopt; // it grew while read
    }
    // A folder or an unreadable file opens but does not read.
    if (std::ferror(file.get())) return std::nullopt;
    return parsePropertyList(bytes);
}

std::vector<std::uint8_t> serializePropertyList(const Value& value, PlistFormat format) {
    // `root` frees the node tree on return; the buffer libplist writes is separate, and is copied
    // and freed by hand below.
    PlistNode root(toNode(value));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (format == PlistFormat::Xml)
        plist_to_xml(static_cast<plist_t>(root.get()), &bytes, &length);
    else
        plist_to_bin(static_cast<plist_t>(root.get()), &bytes, &length);
    std::vector<std::uint8_t> result(bytes, bytes + length);
    std::free(bytes);
    return result;
}

// An unreadable file and a list whose root is, say, an array both give an empty Value, so the
// caller cannot tell them apart.
Value dictionaryWithContentsOfFile(const std::string& devicePath) {
    std::optional<Value> root =
        readPropertyList(platform::Environment::current().hostPath(devicePath));
    if (!root || !root->dictionary()) return Value();
    return *root;
}

} // namespace foundation
