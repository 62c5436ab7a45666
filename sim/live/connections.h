#pragma once

// The live page's HTTP server: cpp-httplib's parsing and routing, with connections held in a way
// its own loop does not hold them. httplib gives each connection a thread for as long as it is
// open, and bounds a request only by the time between two reads, so a client that sends a byte
// now and then keeps a thread, and a server with all its threads so taken answers no page.
//
// Here one thread watches every connection (epoll) while its request arrives, and a connection
// goes to one of a few serving threads only once the request is there whole: its head up to the
// empty line and its body, by its length or its chunks. The serving thread parses it with
// httplib, from what was gathered, and hands the connection back to wait for the next one. A
// request must arrive whole within a deadline from its first byte (408 otherwise), and a reply be
// taken within as long; a connection that sends nothing waits a shorter while. `stop` ends every
// connection at once, whatever its client is doing.

#include <chrono>
#include <cstddef>
#include <httplib.h>
#include <memory>

namespace sim {

struct ConnectionLimits {
    // A request arrives whole, and a reply is taken, within this long.
    std::chrono::milliseconds deadline = std::chrono::seconds(10);
    // A connection with no request begun is closed after this long.
    std::chrono::milliseconds idle = std::chrono::seconds(5);
    // A request's head and body hold at most this many bytes.
    std::size_t longestHead = 64 * 1024;
    std::size_t longestBody = 64 * 1024;
    // Connections open at once; further ones wait in the system's queue of the listening socket.
    std::size_t connections = 512;
    // Threads that serve requests that have arrived.
    std::size_t servingThreads = 8;
};

class ConnectionServer final : public httplib::Server {
public:
    explicit ConnectionServer(ConnectionLimits limits);
    ~ConnectionServer() override;

    // Listens on 127.0.0.1 at `port`, or at one the system picks for 0; answers the port, -1
    // when it cannot be had.
    int bind(int port);
    // Serves until `stop`, from any thread; a server stopped before it serves does not.
    void serve();
    void stop();

    // Called by a handler: the connection ends once this reply is sent, for the rest of the
    // request was not read (a body past its cap).
    static void endAfterReply();

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

} // namespace sim
