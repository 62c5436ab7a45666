/*
 * Brings a posted notification to the callbacks registered for it, through one hub for the
 * process. The CF functions turn a centre into its name and unbox the other values, so the hub and
 * its router handle plain data. A posting goes to the router or directly to deliver, which queues
 * a call for each observer whose centre and name both match, and the values are boxed again just
 * before the callback.
 */
#include "platform/foundation/notifications.h"

#include "platform/foundation/dispatch.h"

struct __CFNotificationCenter {
    const char* name;
};

namespace {

// Each centre is one static object, so its address identifies it and a handle stays valid for the
// life of the process.
__CFNotificationCenter darwinCenter{"darwin"};
__CFNotificationCenter distributedCenter{"distributed"};

CFNotificationCenterRef centerNamed(const std::string& name) {
    return name == "darwin" ? &darwinCenter : &distributedCenter;
}

} // namespace

CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter() {
    return &darwinCenter;
}
CFNotificationCenterRef CFNotificationCenterGetDistributedCenter() {
    return &distributedCenter;
}

// The object argument is not used, so an observer is not limited to one sender. Adding the same
// observer twice gives it two calls for each posting.
void CFNotificationCenterAddObserver(CFNotificationCenterRef center, const void* observer,
                                     CFNotificationCallback callback, CFStringRef name, const void*,
                                     long suspensionBehavior) {
    if (!center || !callback) return;
    platform::NotificationHub::shared().addObserver(
        center->name, observer, callback, foundation::unbox(name).textOr(""), suspensionBehavior);
}

void CFNotificationCenterPostNotification(CFNotificationCenterRef center, CFStringRef name,
                                          const void*, CFDictionaryRef userInfo, bool) {
    if (!center) return;
    // Darwin notifications carry no information.
    foundation::Value info =
        center == &darwinCenter ? foundation::Value() : foundation::unbox(userInfo);
    platform::NotificationHub::shared().post(
        platform::Posting{center->name, foundation::unbox(name).textOr(""), info});
}

namespace platform {

NotificationHub& NotificationHub::shared() {
    static NotificationHub hub;
    return hub;
}

void NotificationHub::post(const Posting& posting) {
    // A router replaces local delivery: observers here hear of the posting only once deliver is
    // called for it.
    if (router)
        router(posting);
    else
        deliver(posting);
}

void NotificationHub::deliver(const Posting& posting) {
    for (const Observer& observer : observers_) {
        if (observer.center != posting.center || observer.name != posting.name) continue;
        // The block holds copies, since the posting and the observer list may have changed or gone
        // by the time it runs. A reset does not withdraw calls already queued.
        dispatch_async(dispatch_get_main_queue(), [observer, posting] {
            objc::Id name = foundation::box(foundation::Value(posting.name));
            objc::Id info =
                posting.userInfo.isNone() ? objc::Id() : foundation::box(posting.userInfo);
            observer.callback(centerNamed(observer.center), const_cast<void*>(observer.observer),
                              name, nullptr, info);
        });
    }
}

void NotificationHub::addObserver(std::string center, const void* observer,
                                  CFNotificationCallback callback, std::string name,
                                  long behavior) {
    // The record copies the centre and name before the next line moves them away.
    records_.push_back(ObserverRecord{center, name, behavior});
    observers_.push_back(Observer{std::move(center), observer, callback, std::move(name)});
}

void NotificationHub::reset() {
    observers_.clear();
    records_.clear();
    // Without a router, later postings are delivered locally again.
    router = nullptr;
}

} // namespace platform
