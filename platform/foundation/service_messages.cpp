/*
 * Sends named messages through router or, when none is set, straight to deliver if they are
 * addressed to this process. deliver looks the handler up at once but runs it later on the main
 * queue.
 */
#include "platform/foundation/service_messages.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/environment.h"

namespace platform {

ServiceMessages& ServiceMessages::shared() {
    static ServiceMessages messages;
    return messages;
}

void ServiceMessages::send(std::string to, std::string name, foundation::Value body) {
    const std::string& self = Environment::current().bundleIdentifier;
    ServiceMessage message{std::move(to), self, std::move(name), std::move(body)};
    if (router)
        router(message);
    else if (message.to == self)
        deliver(message);
}

void ServiceMessages::deliver(const ServiceMessage& message) {
    auto found = handlers_.find(message.name);
    if (found == handlers_.end()) return;
    // The block holds copies of the handler and the message, because the caller's message may be
    // gone when it runs. A later setHandler or reset does not change what is already queued.
    dispatch_async(dispatch_get_main_queue(),
                   [handler = found->second, message] { handler(message); });
}

void ServiceMessages::setHandler(const std::string& name, Handler handler) {
    handlers_[name] = handler;
}

void ServiceMessages::reset() {
    handlers_.clear();
    router = nullptr;
}

} // namespace platform
