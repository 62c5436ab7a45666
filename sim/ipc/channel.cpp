/*
 * Carries JSON messages over a file descriptor, one text line each. Sending loops until the kernel
 * has taken the whole line; receiving gathers bytes in buffer_, which lasts between calls, and
 * cuts off one line at a time. Closing leaves that buffer alone, so whole lines read earlier can
 * still be received.
 */
#include "sim/ipc/channel.h"

#include <cerrno>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

// Without indentation the library writes no line breaks, and it escapes those inside strings, so a
// newline can mark the message's end.
std::string dumpLine(const nlohmann::json& message) {
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Channel::Channel(int fd) : fd_(fd) {}

Channel::~Channel() {
    close();
}

void Channel::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Channel::send(const nlohmann::json& message) {
    if (fd_ < 0) return false;
    std::string line = dumpLine(message) + "\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
        // MSG_NOSIGNAL: a process that died must not take the device down with SIGPIPE.
        ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<nlohmann::json> Channel::receive(int timeoutMilliseconds) {
    timedOut_ = false;
    while (true) {
        std::size_t newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            // Taken off before parsing, so a bad line raises once and the next call goes on after
            // it.
            buffer_.erase(0, newline + 1);
            try {
                return nlohmann::json::parse(line);
            } catch (const nlohmann::json::parse_error&) {
                throw std::runtime_error("a message that is no JSON: " + line.substr(0, 200));
            }
        }
        if (fd_ < 0) return std::nullopt;
        pollfd ready{fd_, POLLIN, 0};
        int polled = ::poll(&ready, 1, timeoutMilliseconds);
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            timedOut_ = true;
            return std::nullopt;
        }
        char chunk[65536];
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // With timedOut_ still false, the caller can tell this end from a timeout.
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

} // namespace sim
