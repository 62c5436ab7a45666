#pragma once

// Messages between the system's own processes, as SpringBoard and the services it hosts views from
// exchange them: each message goes to one process, named by its bundle identifier, which the
// device starts when it is not running. A message leaves through the process's router (the device
// carries it); its delivery runs the handler of its name on the receiving process's main queue.
// Plug-ins never use this: it is the platform's own wiring.

#include "platform/foundation/value.h"

#include <functional>
#include <map>
#include <string>

namespace platform {

struct ServiceMessage {
    std::string to;   // bundle identifier of the receiving process
    std::string from; // of the sending process, filled in on the way
    std::string name;
    foundation::Value body; // a dictionary, or none
};

class ServiceMessages final {
public:
    static ServiceMessages& shared();

    using Handler = void (*)(const ServiceMessage& message);

    // Where messages go; by default one to this process comes straight back, others are lost.
    std::function<void(const ServiceMessage&)> router;

    void send(std::string to, std::string name, foundation::Value body = {});
    // Queues, on the main queue, the handler of the message's name; a name without one is dropped.
    void deliver(const ServiceMessage& message);
    void setHandler(const std::string& name, Handler handler);
    void reset();

private:
    std::map<std::string, Handler> handlers_;
};

} // namespace platform
