#pragma once

// The messages between the device and a simulated process, one JSON object a line on the socket.
//
// Requests, device to process: {"op":OP,"now":NS,…}; the process first sets its clock to NS.
//   "start"                                    set up the platform and inject the plug-ins;
//                                              result {"plugins":[NAME…],"skipped":[{"plugin",
//                                              "reason"}…]}
//   "deliver" {"postings":[POSTING…],          queue each posting's observers, and each message's
//              "messages":[MESSAGE…]}          handler, on the main queue
//   "run"                                      run everything due at NS
//   "inspect" {"what":NAME} or {"view":ID}     result: that inspection of the process, or
//                                              {"view":NODE|null}
//   "touch" {"kind":…,"pass":BOOL,…}           a touch of requests.h; result null, or
//                                              {"passed":true} when it passed it on
//   "control" {"name":NAME,"arguments":{…}}   result: what the control answers
//   "exit"                                     answer, then end
// Every reply: {"ok":true,"result":…}, {"ok":false,"refused":true,"error":TEXT} for a request the
// process will not do as asked (requests::Refused), or {"ok":false,"error":TEXT} when it failed,
// each with "postings" (what the process posted since its last reply), "messages" (what it sent
// to other processes since), "log" ([{"level":N,"text":…}], the lines written since) and
// "nextDue" (the earliest time its main queue has work for, or null).
// A POSTING is {"center":"darwin"|"distributed","name":…,"userInfo":PLIST|null}, the information
// dictionary as XML property-list text so that every value kind crosses unchanged. A MESSAGE is
// {"to":BUNDLE,"from":BUNDLE,"name":…,"body":PLIST|null} in the same way; the device fills in
// "from" with the sender's bundle.

#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/service_messages.h"
#include "platform/foundation/value.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sim::protocol {

inline constexpr const char* opStart = "start";
inline constexpr const char* opDeliver = "deliver";
inline constexpr const char* opRun = "run";
inline constexpr const char* opInspect = "inspect";
inline constexpr const char* opControl = "control";
inline constexpr const char* opTouch = "touch";
inline constexpr const char* opExit = "exit";

nlohmann::json encodePosting(const platform::Posting& posting);
// Raises std::runtime_error for a message that is no posting.
platform::Posting decodePosting(const nlohmann::json& message);

nlohmann::json encodeMessage(const platform::ServiceMessage& message);
// Raises std::runtime_error for a message that is no service message.
platform::ServiceMessage decodeMessage(const nlohmann::json& message);

// A value as JSON for the queries: dates as ISO 8601 texts in UTC, data as arrays of bytes.
nlohmann::json valueToJson(const foundation::Value& value);

struct Reply {
    bool ok = true;
    bool refused = false; // with ok false: the asker's mistake, not the process's failure
    std::string error;
    nlohmann::json result;
    std::vector<nlohmann::json> postings; // encoded postings
    std::vector<nlohmann::json> messages; // encoded service messages
    std::vector<platform::LogLine> log;
    std::optional<std::int64_t> nextDue;
};

// Both take their argument whole, so that a big result (a view tree) is moved, never copied.
nlohmann::json encodeReply(Reply reply);
// Raises std::runtime_error for a message that is no reply.
Reply decodeReply(nlohmann::json message);

} // namespace sim::protocol
