#pragma once

// One end of the socket between the device and a simulated process: JSON messages, one a line.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace sim {

class Channel final {
public:
    // Takes ownership of the socket `fd`.
    explicit Channel(int fd);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Answers false when the other end is gone.
    bool send(const nlohmann::json& message);
    // The next message; none when the other end closed, or when nothing came within
    // `timeoutMilliseconds` (negative waits for ever). Raises std::runtime_error for a line that
    // is no JSON.
    std::optional<nlohmann::json> receive(int timeoutMilliseconds = -1);
    bool timedOut() const { return timedOut_; }
    void close();

private:
    int fd_;
    std::string buffer_;
    bool timedOut_ = false;
};

// A message as one line: invalid UTF-8 from a plug-in is replaced rather than refused.
std::string dumpLine(const nlohmann::json& message);

} // namespace sim
