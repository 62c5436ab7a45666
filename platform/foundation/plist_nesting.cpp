#include "platform/foundation/plist_nesting.h"

#include "platform/foundation/plist_dict.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace foundation {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::optional<std::uint64_t> checkedBigEndian(const Bytes& bytes, std::uint64_t at,
                                              std::uint64_t width) {
    if (width == 0 || width > 8 || at > bytes.size() || width > bytes.size() - at)
        return std::nullopt;
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < width; ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

// The objects of a binary list as its trailer and offset table lay them out: enough to follow
// which object refers to which, and nothing of what they hold.
class ObjectTable {
public:
    static std::optional<ObjectTable> read(const Bytes& bytes) {
        constexpr std::uint64_t header = 8, trailer = 32;
        if (bytes.size() < header + trailer) return std::nullopt;
        ObjectTable table(bytes);
        std::uint64_t end = bytes.size() - trailer;
        table.offsetWidth_ = bytes[end + 6];
        table.referenceWidth_ = bytes[end + 7];
        table.count_ = *checkedBigEndian(bytes, end + 8, 8);
        table.root_ = *checkedBigEndian(bytes, end + 16, 8);
        table.offsets_ = *checkedBigEndian(bytes, end + 24, 8);
        table.end_ = end;
        bool widths = table.offsetWidth_ >= 1 && table.offsetWidth_ <= 8 &&
                      table.referenceWidth_ >= 1 && table.referenceWidth_ <= 8;
        if (!widths || table.offsets_ > end || table.root_ >= table.count_ ||
            table.count_ > (end - table.offsets_) / table.offsetWidth_)
            return std::nullopt;
        return table;
    }

    std::uint64_t count() const { return count_; }
    std::uint64_t root() const { return root_; }

    // The objects a container refers to (a dictionary's keys and values alike); none for an
    // object that cannot be read. Any other object refers to nothing.
    std::optional<std::vector<std::uint64_t>> references(std::uint64_t object) const {
        auto offset = offsetOf(object);
        if (!offset) return std::nullopt;
        std::uint8_t marker = bytes_[*offset];
        unsigned type = marker >> 4;
        bool array = type == 0xA || type == 0xC, dictionary = type == 0xD;
        if (!array && !dictionary) return std::vector<std::uint64_t>();
        auto contents = contentsOf(*offset);
        if (!contents) return std::nullopt;
        auto [start, count] = *contents;
        std::uint64_t room = (end_ - start) / referenceWidth_;
        if (count > room || (dictionary && count > room / 2)) return std::nullopt;
        std::vector<std::uint64_t> objects(dictionary ? count * 2 : count);
        for (std::uint64_t i = 0; i < objects.size(); ++i)
            objects[i] = *checkedBigEndian(bytes_, start + i * referenceWidth_, referenceWidth_);
        // A key holding U+0000 makes libplist abort on an assertion when the key is read.
        for (std::uint64_t i = 0; dictionary && i < count; ++i)
            if (!isReadableKey(objects[i])) return std::nullopt;
        return objects;
    }

private:
    explicit ObjectTable(const Bytes& bytes) : bytes_(bytes) {}

    std::optional<std::uint64_t> offsetOf(std::uint64_t object) const {
        if (object >= count_) return std::nullopt;
        auto offset = checkedBigEndian(bytes_, offsets_ + object * offsetWidth_, offsetWidth_);
        if (!offset || *offset >= end_) return std::nullopt;
        return offset;
    }

    // Where an object's contents start and how many items (bytes, units, references) they hold:
    // the count is the marker's low half, or an integer object after it when that half is 0xF.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> contentsOf(std::uint64_t offset) const {
        std::uint64_t start = offset + 1;
        std::uint64_t count = bytes_[offset] & 0x0F;
        if (count == 0x0F) {
            auto countMarker = checkedBigEndian(bytes_, start, 1);
            if (!countMarker || (*countMarker & 0xF0) != 0x10 || (*countMarker & 0x0F) > 3)
                return std::nullopt;
            std::uint64_t width = 1u << (*countMarker & 0x0F);
            auto following = checkedBigEndian(bytes_, start + 1, width);
            if (!following) return std::nullopt;
            count = *following;
            start += 1 + width;
        }
        if (start > end_) return std::nullopt;
        return std::pair{start, count};
    }

    // Anything but a UTF-16 text holding U+0000, which libplist turns into a UTF-8 key whose
    // length disagrees with its NUL-terminated form (ASCII keys it cuts at the NUL itself).
    bool isReadableKey(std::uint64_t object) const {
        auto offset = offsetOf(object);
        if (!offset) return false;
        if (bytes_[*offset] >> 4 != 0x6) return true;
        auto contents = contentsOf(*offset);
        if (!contents) return false;
        auto [start, units] = *contents;
        if (units > (end_ - start) / 2) return false;
        for (std::uint64_t i = 0; i < units; ++i)
            if (*checkedBigEndian(bytes_, start + i * 2, 2) == 0) return false;
        return true;
    }

    const Bytes& bytes_;
    std::uint64_t offsetWidth_ = 0, referenceWidth_ = 0, count_ = 0, root_ = 0, offsets_ = 0,
                  end_ = 0;
};

// What is known of an object once every object below it has been measured: how many nodes deep
// it reaches, and how many nodes it expands to with every shared object copied.
struct Measure {
    enum class Mark : std::uint8_t { Unseen, Open, Done };
    Mark mark = Mark::Unseen;
    std::uint64_t depth = 0;
    std::uint64_t nodes = 0;
};

// Each object is measured once, after what it refers to, so shared objects cost nothing more; an
// object met again while it is still open contains itself.
bool measureFrom(const ObjectTable& table, std::vector<Measure>& measures) {
    struct Frame {
        std::uint64_t object;
        std::vector<std::uint64_t> references;
        std::size_t next = 0;
    };
    std::vector<Frame> path;
    auto open = [&](std::uint64_t object) {
        auto references = table.references(object);
        if (!references || path.size() >= plistNestingLimit) return false;
        measures[object].mark = Measure::Mark::Open;
        path.push_back({object, std::move(*references)});
        return true;
    };
    if (!open(table.root())) return false;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < frame.references.size()) {
            std::uint64_t child = frame.references[frame.next++];
            if (child >= table.count() || measures[child].mark == Measure::Mark::Open) return false;
            if (measures[child].mark == Measure::Mark::Unseen && !open(child)) return false;
            continue;
        }
        Measure measure{Measure::Mark::Done, 1, 1};
        for (std::uint64_t child : frame.references) {
            measure.depth = std::max(measure.depth, measures[child].depth + 1);
            measure.nodes += measures[child].nodes;
            if (measure.nodes > plistNodeLimit) return false;
        }
        if (measure.depth > plistNestingLimit) return false;
        measures[frame.object] = measure;
        path.pop_back();
    }
    return true;
}

// The children of a tree node, a dictionary's values without their keys.
std::vector<plist_t> childrenOf(plist_t node) {
    std::vector<plist_t> children;
    if (plist_get_node_type(node) == PLIST_ARRAY) {
        std::uint32_t count = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < count; ++i)
            children.push_back(plist_array_get_item(node, i));
    } else if (plist_get_node_type(node) == PLIST_DICT) {
        forEachDictItem(node, [&](const char*, plist_t item) { children.push_back(item); });
    }
    return children;
}

// A container's child to free next, with the key that names it in a dictionary.
struct Child {
    plist_t node = nullptr;
    std::optional<std::string> key; // none in an array
};

Child someChild(plist_t node) {
    if (plist_get_node_type(node) == PLIST_ARRAY) {
        std::uint32_t count = plist_array_get_size(node);
        return {count ? plist_array_get_item(node, count - 1) : nullptr, std::nullopt};
    }
    Child first;
    if (plist_get_node_type(node) == PLIST_DICT)
        forEachDictItem(node, [&](const char* key, plist_t item) {
            first = {item, key};
            return false;
        });
    return first;
}

} // namespace

bool binaryPlistIsBounded(const std::vector<std::uint8_t>& bytes) {
    std::optional<ObjectTable> table = ObjectTable::read(bytes);
    if (!table) return false;
    std::vector<Measure> measures(table->count());
    return measureFrom(*table, measures);
}

bool plistTreeIsBounded(plist_t root) {
    std::vector<std::pair<plist_t, std::size_t>> pending{{root, 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > plistNestingLimit) return false;
        for (plist_t child : childrenOf(node))
            pending.emplace_back(child, depth + 1);
    }
    return true;
}

void freeDeepPlist(plist_t root) {
    // The path down to a leaf; a node leaves its parent only once it has no children of its own.
    std::vector<Child> path{{root, std::nullopt}};
    while (!path.empty()) {
        Child child = someChild(path.back().node);
        if (child.node) {
            path.push_back(std::move(child));
            continue;
        }
        Child leaf = std::move(path.back());
        path.pop_back();
        if (path.empty()) {
            plist_free(leaf.node);
        } else if (leaf.key) {
            plist_dict_remove_item(path.back().node, leaf.key->c_str());
        } else {
            plist_array_remove_item(path.back().node, plist_array_get_size(path.back().node) - 1);
        }
    }
}

} // namespace foundation
