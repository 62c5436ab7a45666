#include "sim/live/connections.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace sim {
// Named, not anonymous: the server's shared state holds connections, and in a batched build a
// member whose type has internal linkage is refused.
namespace live_connection {

using Clock = std::chrono::steady_clock;
struct Connection {
    enum class Phase { gathering, draining };
    explicit Connection(int socket) : fd(socket) {}
    ~Connection() {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    Phase phase = Phase::gathering;
    std::string bytes;        // received and not yet parsed
    std::size_t consumed = 0; // of `bytes`, by the serving thread
    Clock::time_point until;  // when the connection is closed if nothing completes first
    bool began = false;       // a byte of the current request has come
    bool continued = false;   // "100 Continue" was sent for the current request
    bool endAfterReply = false;
    std::size_t drained = 0;
};

} // namespace live_connection

using live_connection::Clock;
using live_connection::Connection;

namespace {

constexpr std::size_t npos = std::string_view::npos;
// What a refused body leaves unread is read and dropped for at most this long and this much
// before the connection closes, so that the client has its reply before the close (a close with
// unread bytes resets the connection, and the client may lose the reply).
constexpr auto drainTime = std::chrono::seconds(1);
constexpr std::size_t drainBytes = 1024 * 1024;
constexpr std::size_t readSize = 16 * 1024;

// The connection whose request this thread is serving.
thread_local Connection* serving = nullptr;

bool sameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The value of the first header `name` in a request's head, blanks trimmed.
std::optional<std::string_view> headerValue(std::string_view head, std::string_view name) {
    std::size_t at = head.find('\n');
    while (at != npos && at + 1 < head.size()) {
        std::size_t start = at + 1;
        at = head.find('\n', start);
        std::string_view line = head.substr(start, (at == npos ? head.size() : at) - start);
        std::size_t colon = line.find(':');
        if (colon == npos || !sameLetters(line.substr(0, colon), name)) continue;
        std::string_view value = line.substr(colon + 1);
        std::size_t first = value.find_first_not_of(" \t");
        if (first == npos) return std::string_view();
        return value.substr(first, value.find_last_not_of(" \t\r") + 1 - first);
    }
    return std::nullopt;
}

// What the bytes at the start of a connection hold.
enum class Gathered { partial, whole, headTooLong };

struct Judgement {
    Gathered gathered;
    bool wantsContinue = false; // a head that asks for "100 Continue" before its body
};

// Whether the request at the start of `data` has arrived whole: its head and its body, by the
// length or the chunks its head gives. This only decides when the request goes to a serving
// thread, which parses it; a body past its cap, or framing httplib refuses, is as good as whole
// once it shows, so that the serving thread answers it.
Judgement judge(std::string_view data, const ConnectionLimits& limits) {
    // httplib ends a head at an empty line ending in CRLF; a line ending in LF alone it skips.
    std::size_t headEnd = data.find("\n\r\n");
    if (headEnd == npos)
        return {data.size() > limits.longestHead ? Gathered::headTooLong : Gathered::partial};
    headEnd += 3;
    if (headEnd > limits.longestHead) return {Gathered::headTooLong};
    std::string_view head = data.substr(0, headEnd);
    std::optional<std::string_view> expect = headerValue(head, "Expect");
    bool wantsContinue = expect && sameLetters(*expect, "100-continue");
    std::string_view body = data.substr(headEnd);
    std::optional<std::string_view> coding = headerValue(head, "Transfer-Encoding");
    if (coding && sameLetters(*coding, "chunked")) {
        std::size_t at = 0, total = 0;
        while (true) {
            std::size_t lineEnd = body.find('\n', at);
            if (lineEnd == npos)
                return {body.size() - at > 1024 ? Gathered::whole : Gathered::partial,
                        wantsContinue};
            std::uint64_t size = 0;
            auto [end, error] = std::from_chars(body.data() + at, body.data() + lineEnd, size, 16);
            if (error != std::errc() || end == body.data() + at) return {Gathered::whole};
            at = lineEnd + 1;
            if (size == 0) break;
            if (size > limits.longestBody - std::min(total, limits.longestBody))
                return {Gathered::whole};
            total += size;
            if (body.size() - at < size + 2) return {Gathered::partial, wantsContinue};
            at += size + 2;
        }
        // The trailer's lines, up to an empty one.
        while (true) {
            std::size_t lineEnd = body.find('\n', at);
            if (lineEnd == npos) return {Gathered::partial, wantsContinue};
            bool empty = lineEnd == at + 1 && body[at] == '\r';
            at = lineEnd + 1;
            if (empty) return {Gathered::whole};
        }
    }
    std::optional<std::string_view> length = headerValue(head, "Content-Length");
    std::uint64_t size = 0;
    if (length) std::from_chars(length->data(), length->data() + length->size(), size);
    if (size > limits.longestBody || body.size() >= size) return {Gathered::whole};
    return {Gathered::partial, wantsContinue};
}

// An answer sent by the watching thread itself, as far as the socket takes it at once.
void sendCanned(int fd, int status, const char* reason, const std::string& error) {
    std::string body = "{\"error\":\"" + error + "\"}";
    std::string reply =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    [[maybe_unused]] ssize_t sent =
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

int millisecondsUntil(Clock::time_point when) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

// A connection as httplib reads and writes it: first what was gathered, then the socket, each
// wait bounded by the connection's deadline and ended by a stop.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(Connection& connection, int stopFd, std::chrono::milliseconds deadline)
        : connection_(connection), stopFd_(stopFd), deadline_(deadline) {}

    bool is_readable() const override {
        return connection_.consumed < connection_.bytes.size() || wait(POLLIN);
    }
    bool is_writable() const override { return wait(POLLOUT); }

    ssize_t read(char* data, std::size_t size) override {
        std::string& bytes = connection_.bytes;
        if (connection_.consumed == bytes.size()) {
            bytes.clear();
            connection_.consumed = 0;
            // httplib takes a read of nothing for the end of the stream: one comes only then.
            ssize_t got = -1;
            while (got < 0) {
                if (!wait(POLLIN)) return -1;
                bytes.resize(readSize);
                got = ::recv(connection_.fd, bytes.data(), readSize, MSG_DONTWAIT);
                bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
                if (got < 0 && errno != EAGAIN && errno != EINTR) return -1;
            }
            if (got == 0) return 0;
        }
        std::size_t taken = std::min(size, bytes.size() - connection_.consumed);
        std::memcpy(data, bytes.data() + connection_.consumed, taken);
        connection_.consumed += taken;
        return static_cast<ssize_t>(taken);
    }

    ssize_t write(const char* data, std::size_t size) override {
        // The reply has a deadline of its own, from its first byte.
        if (!writing_) {
            writing_ = true;
            connection_.until = Clock::now() + deadline_;
        }
        // httplib writes a reply's body in one call and takes a short write for a failure: this
        // one sends all of it, or fails.
        std::size_t sent = 0;
        while (sent < size) {
            if (!wait(POLLOUT)) return -1;
            ssize_t part =
                ::send(connection_.fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (part < 0 && errno != EAGAIN && errno != EINTR) return -1;
            if (part > 0) sent += static_cast<std::size_t>(part);
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address(::getsockname, ip, port);
    }
    socket_t socket() const override { return connection_.fd; }

private:
    // Whether the socket is ready for `events` before the deadline and any stop.
    bool wait(short events) const {
        pollfd fds[] = {{connection_.fd, events, 0}, {stopFd_, POLLIN, 0}};
        while (true) {
            int ready = ::poll(fds, 2, millisecondsUntil(connection_.until));
            if (ready < 0 && errno == EINTR) continue;
            return ready > 0 && fds[1].revents == 0 && fds[0].revents != 0;
        }
    }
    void address(int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        char text[INET_ADDRSTRLEN] = "";
        if (name(connection_.fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(address.sin_port);
    }

    Connection& connection_;
    int stopFd_;
    std::chrono::milliseconds deadline_;
    bool writing_ = false;
};

} // namespace

struct ConnectionServer::Shared {
    explicit Shared(ConnectionLimits given)
        : limits(given), stopFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          backFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Shared() {
        ::close(stopFd);
        ::close(backFd);
    }

    ConnectionLimits limits;
    int stopFd; // readable once stopped, for ever
    int backFd; // readable while connections wait in `back`
    std::atomic<bool> stopping = false;

    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::unique_ptr<Connection>> arrived; // requests whole, for a serving thread
    std::vector<std::unique_ptr<Connection>> back;   // served, for the watching thread
    std::size_t closedWhileServed = 0;               // since the watching thread last looked
    bool closing = false;

    // Wakes the watching thread to take what serving threads left it.
    void wakeWatcher() {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(backFd, &one, sizeof one);
    }
};

ConnectionServer::ConnectionServer(ConnectionLimits limits)
    : shared_(std::make_unique<Shared>(limits)) {}

ConnectionServer::~ConnectionServer() {
    if (socket_t listening = svr_sock_.exchange(INVALID_SOCKET); listening != INVALID_SOCKET)
        ::close(listening);
}

int ConnectionServer::bind(int port) {
    int bound =
        port == 0 ? bind_to_any_port("127.0.0.1") : (bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0) return -1;
    // httplib's own queue of waiting connections is short: a burst of them would be refused.
    ::listen(svr_sock_, SOMAXCONN);
    ::fcntl(svr_sock_, F_SETFL, ::fcntl(svr_sock_, F_GETFL) | O_NONBLOCK);
    return bound;
}

void ConnectionServer::endAfterReply() {
    if (serving) serving->endAfterReply = true;
}

void ConnectionServer::stop() {
    shared_->stopping = true;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(shared_->stopFd, &one, sizeof one);
}

void ConnectionServer::serve() {
    Shared& shared = *shared_;
    const ConnectionLimits& limits = shared.limits;
    int listening = svr_sock_;
    if (listening == INVALID_SOCKET) return;

    auto serveRequests = [this, &shared, &limits] {
        while (true) {
            std::unique_ptr<Connection> connection;
            {
                std::unique_lock lock(shared.mutex);
                shared.ready.wait(lock, [&] { return !shared.arrived.empty() || shared.closing; });
                if (shared.closing) return;
                connection = std::move(shared.arrived.front());
                shared.arrived.pop_front();
            }
            ConnectionStream stream(*connection, shared.stopFd, limits.deadline);
            bool closedByClient = false;
            serving = connection.get();
            bool served = process_request(stream, false, closedByClient, nullptr);
            serving = nullptr;
            connection->bytes.erase(0, connection->consumed);
            connection->consumed = 0;
            if (!served || closedByClient || shared.stopping) {
                connection.reset();
                std::lock_guard lock(shared.mutex);
                ++shared.closedWhileServed;
                shared.wakeWatcher();
                continue;
            }
            connection->began = !connection->bytes.empty();
            connection->continued = false;
            connection->until = Clock::now() + (connection->began ? limits.deadline : limits.idle);
            if (connection->endAfterReply) {
                ::shutdown(connection->fd, SHUT_WR);
                connection->phase = Connection::Phase::draining;
                connection->until = Clock::now() + drainTime;
            }
            std::lock_guard lock(shared.mutex);
            shared.back.push_back(std::move(connection));
            shared.wakeWatcher();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < limits.servingThreads; ++i)
        threads.emplace_back(serveRequests);

    int watch = ::epoll_create1(EPOLL_CLOEXEC);
    auto add = [watch](int fd) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(watch, EPOLL_CTL_ADD, fd, &event);
    };
    for (int fd : {listening, shared.stopFd, shared.backFd})
        add(fd);
    std::unordered_map<int, std::unique_ptr<Connection>> watched;
    std::size_t openConnections = 0; // watched, and out with a serving thread
    bool accepting = true;
    Clock::time_point acceptAgain; // when accepting failed for want of room: when to try again
    auto setAccepting = [&](bool on) {
        if (on == accepting) return;
        accepting = on;
        epoll_event event{};
        event.events = on ? std::uint32_t(EPOLLIN) : 0u;
        event.data.fd = listening;
        ::epoll_ctl(watch, EPOLL_CTL_MOD, listening, &event);
    };
    auto closeWatched = [&](int fd) {
        ::epoll_ctl(watch, EPOLL_CTL_DEL, fd, nullptr);
        watched.erase(fd);
        --openConnections;
        setAccepting(openConnections < limits.connections);
    };
    // Hands the connection on when its request is whole; answers false when it was closed.
    auto judgeWatched = [&](Connection& connection) {
        Judgement judgement = judge(connection.bytes, limits);
        if (judgement.gathered == Gathered::headTooLong) {
            sendCanned(connection.fd, 431, "Request Header Fields Too Large",
                       "a request's head holds at most " + std::to_string(limits.longestHead) +
                           " bytes");
            closeWatched(connection.fd);
            return false;
        }
        // Framing that takes more room than a head and a body may (chunks of a byte, say) is
        // left to the serving thread, within the deadline.
        bool full = connection.bytes.size() > limits.longestHead + 2 * limits.longestBody;
        if (judgement.gathered == Gathered::partial && !full) {
            if (judgement.wantsContinue && !connection.continued) {
                connection.continued = true;
                static constexpr char proceed[] = "HTTP/1.1 100 Continue\r\n\r\n";
                [[maybe_unused]] ssize_t sent =
                    ::send(connection.fd, proceed, sizeof proceed - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            return true;
        }
        int fd = connection.fd;
        ::epoll_ctl(watch, EPOLL_CTL_DEL, fd, nullptr);
        {
            std::lock_guard lock(shared.mutex);
            shared.arrived.push_back(std::move(watched.at(fd)));
        }
        watched.erase(fd);
        shared.ready.notify_one();
        return true;
    };
    auto watchConnection = [&](std::unique_ptr<Connection> connection) {
        int fd = connection->fd;
        Connection& held = *connection;
        watched.emplace(fd, std::move(connection));
        add(fd);
        if (held.phase == Connection::Phase::gathering && !held.bytes.empty()) judgeWatched(held);
    };
    auto receive = [&](Connection& connection) {
        char scratch[readSize];
        ssize_t got = ::recv(connection.fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (got <= 0) return closeWatched(connection.fd);
        if (connection.phase == Connection::Phase::draining) {
            connection.drained += static_cast<std::size_t>(got);
            if (connection.drained > drainBytes) closeWatched(connection.fd);
            return;
        }
        if (!connection.began) {
            connection.began = true;
            connection.until = Clock::now() + limits.deadline;
        }
        connection.bytes.append(scratch, static_cast<std::size_t>(got));
        judgeWatched(connection);
    };

    epoll_event events[64];
    while (!shared.stopping) {
        Clock::time_point soonest = Clock::now() + std::chrono::seconds(60);
        for (const auto& [fd, connection] : watched)
            soonest = std::min(soonest, connection->until);
        if (acceptAgain != Clock::time_point()) {
            if (acceptAgain <= Clock::now()) {
                acceptAgain = Clock::time_point();
                setAccepting(openConnections < limits.connections);
            } else {
                soonest = std::min(soonest, acceptAgain);
            }
        }
        int count = ::epoll_wait(watch, events, 64, millisecondsUntil(soonest));
        if (count < 0 && errno != EINTR) break;
        for (int i = 0; i < std::max(count, 0) && !shared.stopping; ++i) {
            int fd = events[i].data.fd;
            if (fd == shared.stopFd) break;
            if (fd == listening) {
                while (openConnections < limits.connections) {
                    int accepted =
                        ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (accepted < 0) {
                        // Out of file descriptors, say: the connection waits in the queue, and
                        // the listening socket, ready still, is not watched for a while.
                        if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
                            acceptAgain = Clock::now() + std::chrono::milliseconds(100);
                        break;
                    }
                    // A reply leaves in two writes (head, then body): without this, Nagle's
                    // algorithm holds the body back until the browser's delayed ACK, some 40 ms.
                    int noDelay = 1;
                    ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
                    auto connection = std::make_unique<Connection>(accepted);
                    connection->until = Clock::now() + limits.idle;
                    ++openConnections;
                    watchConnection(std::move(connection));
                }
                setAccepting(openConnections < limits.connections &&
                             acceptAgain == Clock::time_point());
            } else if (fd == shared.backFd) {
                std::uint64_t ignored;
                [[maybe_unused]] ssize_t read = ::read(shared.backFd, &ignored, sizeof ignored);
                std::vector<std::unique_ptr<Connection>> served;
                {
                    std::lock_guard lock(shared.mutex);
                    served.swap(shared.back);
                    openConnections -= shared.closedWhileServed;
                    shared.closedWhileServed = 0;
                }
                for (std::unique_ptr<Connection>& connection : served)
                    watchConnection(std::move(connection));
                setAccepting(openConnections < limits.connections);
            } else if (auto found = watched.find(fd); found != watched.end()) {
                receive(*found->second);
            }
        }
        Clock::time_point now = Clock::now();
        std::vector<int> late;
        for (const auto& [fd, connection] : watched)
            if (connection->until <= now) late.push_back(fd);
        for (int fd : late) {
            Connection& connection = *watched.at(fd);
            if (connection.phase == Connection::Phase::gathering && connection.began)
                sendCanned(fd, 408, "Request Timeout",
                           "a request arrives whole within " +
                               std::to_string(limits.deadline.count()) + " ms");
            closeWatched(fd);
        }
    }
    ::close(watch);
    watched.clear();
    {
        std::lock_guard lock(shared.mutex);
        shared.closing = true;
    }
    shared.ready.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    std::lock_guard lock(shared.mutex);
    shared.arrived.clear();
    shared.back.clear();
}

} // namespace sim
