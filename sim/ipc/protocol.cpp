/*
 * Turns postings, service messages and replies into the JSON that crosses the socket, and back.
 * Platform values take one of two forms: encodeValue makes property-list text that decodeValue
 * reads again, while valueToJson makes plain JSON for reading, where a date becomes an ordinary
 * string and there is no way back. The decoders reword the JSON library's errors as
 * std::runtime_error, saying what the message failed to be.
 */
#include "sim/ipc/protocol.h"

#include "platform/foundation/plist.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace sim::protocol {
namespace {

// Seconds from 1970 to the platform's reference date, 2001-01-01 00:00:00 UTC.
constexpr double referenceDateUnix = 978307200;

std::string isoDate(const foundation::Date& date) {
    // Rounding down, not towards zero, keeps times before 1970 in the right second: half a second
    // before 1970 becomes 23:59:59 of the day before. A date of 0 gives "2001-01-01T00:00:00Z".
    double unixSeconds = std::floor(date.sinceReferenceDate + referenceDateUnix);
    auto seconds = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

} // namespace

namespace {

// A value as XML property-list text, none as null.
nlohmann::json encodeValue(const foundation::Value& value) {
    if (value.isNone()) return nullptr;
    auto bytes = foundation::serializePropertyList(value, foundation::PlistFormat::Xml);
    return std::string(bytes.begin(), bytes.end());
}

foundation::Value decodeValue(const nlohmann::json& encoded, const char* what) {
    if (encoded.is_null()) return {};
    // Text of another JSON type raises the library's own error, which the calling decoder rewords.
    // The error raised below for text that does not parse is no JSON exception, so it reaches the
    // caller as it stands, for example "its body is no property list".
    const auto& text = encoded.get_ref<const std::string&>();
    std::optional<foundation::Value> value =
        foundation::parsePropertyList(std::vector<std::uint8_t>(text.begin(), text.end()));
    if (!value) throw std::runtime_error(std::string("its ") + what + " is no property list");
    return *value;
}

} // namespace

nlohmann::json encodePosting(const platform::Posting& posting) {
    return {{"center", posting.center},
            {"name", posting.name},
            {"userInfo", encodeValue(posting.userInfo)}};
}

platform::Posting decodePosting(const nlohmann::json& message) {
    try {
        platform::Posting posting;
        posting.center = message.at("center").get<std::string>();
        posting.name = message.at("name").get<std::string>();
        posting.userInfo = decodeValue(message.at("userInfo"), "information");
        return posting;
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("not a posting: ") + error.what());
    }
}

nlohmann::json encodeMessage(const platform::ServiceMessage& message) {
    return {{"to", message.to},
            {"from", message.from},
            {"name", message.name},
            {"body", encodeValue(message.body)}};
}

platform::ServiceMessage decodeMessage(const nlohmann::json& encoded) {
    try {
        platform::ServiceMessage message;
        message.to = encoded.at("to").get<std::string>();
        message.from = encoded.at("from").get<std::string>();
        message.name = encoded.at("name").get<std::string>();
        message.body = decodeValue(encoded.at("body"), "body");
        return message;
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("not a service message: ") + error.what());
    }
}

// Arrays and dictionaries recurse, so nested values are converted to their full depth. The switch
// has no default label, which lets the compiler warn when a new kind is not handled.
nlohmann::json valueToJson(const foundation::Value& value) {
    using Kind = foundation::Value::Kind;
    switch (value.kind()) {
    case Kind::None:
        return nullptr;
    case Kind::Boolean:
        return value.boolValue();
    case Kind::Integer:
        return value.integerValue();
    case Kind::Real:
        // JSON has no infinity or NaN; the library writes such a number as null.
        return value.doubleValue();
    case Kind::Text:
        return *value.text();
    case Kind::Date:
        return isoDate(*value.date());
    case Kind::Data:
        return value.data()->bytes;
    case Kind::Array: {
        // Made an array explicitly, because a default json is null and an empty array would
        // otherwise come out as null instead of []. The object below is made explicitly for the
        // same reason.
        nlohmann::json array = nlohmann::json::array();
        for (const foundation::Value& item : *value.array())
            array.push_back(valueToJson(item));
        return array;
    }
    case Kind::Dictionary: {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, item] : *value.dictionary())
            object[key] = valueToJson(item);
        return object;
    }
    }
    return nullptr;
}

// Writes either "result" or "error", as `ok` decides, and "refused" only when it is set. The lists
// and "nextDue" are written even when empty, since decodeReply demands all of them but "messages".
nlohmann::json encodeReply(Reply reply) {
    nlohmann::json log = nlohmann::json::array();
    for (const platform::LogLine& line : reply.log)
        log.push_back({{"level", line.level}, {"text", line.text}});
    nlohmann::json message = {{"ok", reply.ok},
                              {"postings", std::move(reply.postings)},
                              {"messages", std::move(reply.messages)},
                              {"log", std::move(log)},
                              {"nextDue", nullptr}};
    if (reply.nextDue) message["nextDue"] = *reply.nextDue;
    if (reply.ok)
        message["result"] = std::move(reply.result);
    else
        message["error"] = reply.error;
    if (reply.refused) message["refused"] = true;
    return message;
}

Reply decodeReply(nlohmann::json message) {
    try {
        Reply reply;
        reply.ok = message.at("ok").get<bool>();
        // The result is moved out of `message`, which is this function's own copy, so nothing
        // after this may read "result" again.
        if (reply.ok)
            reply.result = std::move(message.at("result"));
        else
            reply.error = message.at("error").get<std::string>();
        // A refusal counts only for a failed reply: with "ok" true the flag is ignored, and a
        // missing flag means false.
        reply.refused = !reply.ok && message.value("refused", false);
        for (nlohmann::json& posting : message.at("postings"))
            reply.postings.push_back(std::move(posting));
        if (message.contains("messages"))
            for (nlohmann::json& sent : message.at("messages"))
                reply.messages.push_back(std::move(sent));
        for (const nlohmann::json& line : message.at("log"))
            reply.log.push_back({line.at("level").get<int>(), line.at("text").get<std::string>()});
        // Null means that no work is waiting, but the key itself must be there: at() raises when
        // it is missing.
        if (!message.at("nextDue").is_null())
            reply.nextDue = message.at("nextDue").get<std::int64_t>();
        return reply;
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("not a reply: ") + error.what());
    }
}

} // namespace sim::protocol
