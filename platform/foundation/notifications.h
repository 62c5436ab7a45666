#pragma once

// Darwin and distributed notification centres. A posting leaves through the process's router (the
// device carries it to every process, this one included); each delivery runs the observers of its
// name on this process's main queue.

#include "CoreFoundation/CoreFoundation.h"
#include "platform/foundation/value.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct Posting {
    std::string center; // "darwin" or "distributed"
    std::string name;
    foundation::Value userInfo; // a dictionary, or none
};

struct ObserverRecord {
    std::string center;
    std::string name;
    long behavior;
};

class NotificationHub {
public:
    static NotificationHub& shared();

    // Where postings go; by default straight back to this process.
    std::function<void(const Posting&)> router;

    // Queues, on the main queue, a call of every observer of the posting's name.
    void deliver(const Posting& posting);
    void post(const Posting& posting);
    void addObserver(std::string center, const void* observer, CFNotificationCallback callback,
                     std::string name, long behavior);
    const std::vector<ObserverRecord>& observers() const { return records_; }
    void reset();

private:
    struct Observer {
        std::string center;
        const void* observer;
        CFNotificationCallback callback;
        std::string name;
    };
    std::vector<Observer> observers_;
    std::vector<ObserverRecord> records_;
};

} // namespace platform
