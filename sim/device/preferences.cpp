#include "sim/device/preferences.h"

#include "platform/foundation/date.h"
#include "sim/device/device_refusal.h"
#include "sim/root/device_root.h"
#include "sim/root/root_refusal.h"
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

std::optional<Preferences::File> Preferences::read(const std::string& domain,
                                                   bool damagedIsRefused) const {
    std::string path = devicePathOf(domain);
    std::optional<std::string> bytes;
    try {
        bytes = root_.readFile(path, fileLimit);
    } catch (const RootRefusal& refusal) {
        throw DeviceRefusal(std::string(refusal.what()) + "; left as it is");
    }
    if (!bytes) return std::nullopt;
    std::optional<foundation::Value> root =
        foundation::parsePropertyList(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    if (!root || !root->dictionary()) {
        if (!damagedIsRefused) return std::nullopt;
        throw DeviceRefusal(path + " holds no dictionary of preferences that can be read "
                                   "(damaged, or nested too deep): left as it is; prefs-raw or "
                                   "the Settings app can replace it");
    }
    constexpr std::string_view binaryMagic = "bplist";
    bool binary = bytes->size() >= binaryMagic.size() &&
                  std::equal(binaryMagic.begin(), binaryMagic.end(), bytes->begin());
    return File{*root->dictionary(),
                binary ? foundation::PlistFormat::Binary : foundation::PlistFormat::Xml};
}

void Preferences::write(const std::string& domain, const File& file) const {
    auto chosen = domains_.find(domain);
    foundation::PlistFormat format =
        chosen != domains_.end() && chosen->second.format ? *chosen->second.format : file.format;
    root_.writeFile(devicePathOf(domain),
                    foundation::serializePropertyList(foundation::Value(file.entries), format));
}

void Preferences::set(const std::string& domain,
                      const std::vector<std::pair<std::string, std::string>>& entries,
                      const std::string& timeZone) {
    File file = read(domain).value_or(File{{}, foundation::PlistFormat::Xml});
    Domain& record = domains_[domain];
    for (const auto& [key, text] : entries) {
        Entry entry = parseEntry(text);
        if (const auto* time = std::get_if<TimeOfDay>(&entry)) {
            foundation::Value date(foundation::momentOf(
                {deviceYear, deviceMonth, deviceDay, time->hour, time->minute, 0}, timeZone));
            record.times.insert_or_assign(key, WrittenTime{*time, date});
            file.entries.insert_or_assign(key, std::move(date));
        } else {
            record.times.erase(key);
            file.entries.insert_or_assign(key, std::get<foundation::Value>(std::move(entry)));
        }
    }
    write(domain, file);
}

void Preferences::erase(const std::string& domain, const std::vector<std::string>& keys) {
    File file = read(domain).value_or(File{{}, foundation::PlistFormat::Xml});
    for (const std::string& key : keys) {
        file.entries.erase(key);
        domains_[domain].times.erase(key);
    }
    write(domain, file);
}

void Preferences::setRaw(const std::string& domain, const std::vector<std::uint8_t>& bytes) {
    read(domain, false); // refuses a link or a folder at the file's name
    domains_[domain].times.clear();
    root_.writeFile(devicePathOf(domain), bytes);
}

void Preferences::setFormat(const std::string& domain, foundation::PlistFormat format) {
    std::optional<File> file = read(domain, false);
    domains_[domain].format = format;
    if (file) write(domain, *file);
}

void Preferences::followZone(const std::string& timeZone) {
    for (auto& [domain, record] : domains_) {
        if (record.times.empty()) continue;
        std::optional<File> file = read(domain, false);
        if (!file) continue;
        bool changed = false;
        for (auto& [key, written] : record.times) {
            auto stored = file->entries.find(key);
            if (stored == file->entries.end() || stored->second != written.written) continue;
            written.written = foundation::Value(foundation::momentOf(
                {deviceYear, deviceMonth, deviceDay, written.time.hour, written.time.minute, 0},
                timeZone));
            stored->second = written.written;
            changed = true;
        }
        if (changed) write(domain, *file);
    }
}

} // namespace sim
