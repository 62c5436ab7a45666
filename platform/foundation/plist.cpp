#include "platform/foundation/plist.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/plist_nesting.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace foundation {
namespace {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistNode = std::unique_ptr<void, PlistDeleter>;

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
    case PLIST_KEY: {
        char* text = nullptr;
        plist_get_key_val(node, &text);
        std::string result = text ? text : "";
        std::free(text);
        return Value(result);
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return Value(Date{seconds + microseconds / 1e6});
    }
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
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        while (true) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            if (!key) break;
            dictionary.emplace(key, fromNode(item));
            std::free(key);
        }
        std::free(iterator);
        return Value(dictionary);
    }
    case PLIST_UID: {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return Value(static_cast<long long>(uid));
    }
    default:
        return Value();
    }
}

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
    case Value::Kind::Date: {
        double moment = value.date()->sinceReferenceDate;
        double seconds = std::floor(moment);
        auto microseconds = static_cast<std::int32_t>(std::lround((moment - seconds) * 1e6));
        return plist_new_date(static_cast<std::int32_t>(seconds), microseconds);
    }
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
    default:
        return plist_new_string("");
    }
}

} // namespace

std::optional<Value> parsePropertyList(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    const char* text = reinterpret_cast<const char*>(bytes.data());
    auto length = static_cast<std::uint32_t>(bytes.size());
    // libplist reads a binary list recursively, so its nesting is measured first; its XML reader
    // keeps its own stack, so an XML list is measured once it is a tree.
    if (plist_is_binary(text, length) && !binaryPlistIsBounded(bytes)) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(text, length, &root);
    if (!root) return std::nullopt;
    if (!plistTreeIsBounded(root)) {
        freeDeepPlist(root);
        return std::nullopt;
    }
    PlistNode owner(root);
    return fromNode(root);
}

std::optional<Value> readPropertyList(const std::string& hostPath) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(hostPath.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[8192];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + count);
    // A folder or an unreadable file opens but does not read.
    if (std::ferror(file.get())) return std::nullopt;
    return parsePropertyList(bytes);
}

std::vector<std::uint8_t> serializePropertyList(const Value& value, PlistFormat format) {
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

Value dictionaryWithContentsOfFile(const std::string& devicePath) {
    std::optional<Value> root =
        readPropertyList(platform::Environment::current().hostPath(devicePath));
    if (!root || !root->dictionary()) return Value();
    return *root;
}

} // namespace foundation
