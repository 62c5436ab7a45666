/*
 * Builds one preferences file in memory and turns it into property list bytes. The state is either
 * parsed entries or raw bytes: while raw bytes are held they are what gets written, and the next
 * set or erase decodes them into entries first. A time of day stays an hour and a minute until
 * bytes() runs, because only then is the time zone known.
 */
#include "sim/device/preferences.h"

#include "platform/foundation/date.h"
#include "sim/word_shapes.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sim {
namespace {

// bytes() places each time of day on this date; the header states the same date, so the two change
// together.
constexpr int deviceYear = 2017, deviceMonth = 1, deviceDay = 9;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The whole text must be one number. from_chars takes a minus but no plus, so a leading plus is
// dropped first. "12abc" stops early and a number beyond 64 bits reports an error; both answer
// none, and parseEntry goes on to its next form.
std::optional<std::int64_t> integerOf(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// An empty list gives an empty array, but a trailing comma counts as a separator: "a, b" gives "a"
// and "b", while "a," gives "a" and an empty text.
foundation::Value textsOf(std::string_view list) {
    foundation::Array items;
    list = trimmed(list);
    if (list.empty()) return items;
    while (true) {
        std::size_t comma = list.find(',');
        items.emplace_back(std::string(trimmed(list.substr(0, comma))));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return items;
}

} // namespace

std::string Preferences::devicePathOf(const std::string& domain) {
    return "/var/mobile/Library/Preferences/" + domain + ".plist";
}

bool Preferences::isDomain(std::string_view domain) {
    auto alphanumeric = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    if (domain.empty() || !alphanumeric(domain.front())) return false;
    return std::all_of(domain.begin(), domain.end(),
                       [&](char c) { return alphanumeric(c) || c == '.' || c == '-' || c == '_'; });
}

// The first form that fits wins, so the order matters. Elements of a list stay texts: "[1,2]"
// holds "1" and "2", not integers.
Preferences::Entry Preferences::parseEntry(std::string_view text) {
    if (text == "true") return foundation::Value(true);
    if (text == "false") return foundation::Value(false);
    if (std::optional<std::int64_t> integer = integerOf(text))
        return foundation::Value(static_cast<long long>(*integer));
    if (std::optional<std::pair<int, int>> time = timeOfDay(text))
        return TimeOfDay{time->first, time->second};
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        return textsOf(text.substr(1, text.size() - 2));
    return foundation::Value(std::string(text));
}

// Raw bytes replace the earlier entries, so those are cleared even when the bytes do not parse or
// hold no dictionary; the edit then starts from nothing. raw_ is dropped last, as the parse reads
// from it.
void Preferences::leaveRaw() {
    present_ = true;
    if (!raw_) return;
    entries_.clear();
    std::optional<foundation::Value> root = foundation::parsePropertyList(*raw_);
    if (root && root->dictionary())
        for (const auto& [key, value] : *root->dictionary())
            entries_.emplace(key, value);
    raw_.reset();
}

void Preferences::set(const std::string& key, std::string_view text) {
    leaveRaw();
    entries_.insert_or_assign(key, parseEntry(text));
}

void Preferences::erase(const std::string& key) {
    leaveRaw();
    entries_.erase(key);
}

void Preferences::setRaw(std::vector<std::uint8_t> bytes) {
    present_ = true;
    raw_ = std::move(bytes);
}

std::vector<std::uint8_t> Preferences::bytes(const std::string& timeZone) const {
    // Raw bytes go out untouched, whatever format_ says.
    if (raw_) return *raw_;
    foundation::Dictionary dictionary;
    for (const auto& [key, entry] : entries_) {
        if (const auto* time = std::get_if<TimeOfDay>(&entry))
            dictionary.emplace(key, foundation::momentOf({deviceYear, deviceMonth, deviceDay,
                                                          time->hour, time->minute, 0},
                                                         timeZone));
        else
            dictionary.emplace(key, std::get<foundation::Value>(entry));
    }
    return foundation::serializePropertyList(foundation::Value(dictionary), format_);
}

} // namespace sim
