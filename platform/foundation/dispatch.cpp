/*
 * Models the main queue as a heap of closures ordered by virtual deadline. The C functions only
 * add work to the one shared `MainQueue`, whichever queue they are given; closures run inside
 * `runDue` or `advance`, on the caller's thread. Nothing here takes a lock.
 */
#include "platform/foundation/dispatch.h"

#include <algorithm>
#include <limits>

struct dispatch_queue_s {};

dispatch_queue_t dispatch_get_main_queue() {
    static dispatch_queue_s mainQueue;
    return &mainQueue;
}

dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t deltaNanoseconds) {
    auto base = when == DISPATCH_TIME_NOW
                    ? static_cast<dispatch_time_t>(platform::MainQueue::shared().now())
                    : when;
    if (deltaNanoseconds < 0) {
        // Negating the smallest 64-bit value would overflow, so one is added before the negation
        // and again after it: -5 becomes 4, then 5.
        auto back = static_cast<dispatch_time_t>(-(deltaNanoseconds + 1)) + 1;
        // Stops at 1 because 0 would read as `DISPATCH_TIME_NOW`.
        return back >= base ? 1 : base - back;
    }
    auto forward = static_cast<dispatch_time_t>(deltaNanoseconds);
    constexpr auto limit = static_cast<dispatch_time_t>(std::numeric_limits<std::int64_t>::max());
    return forward > limit - base ? limit : base + forward;
}

void dispatch_async(dispatch_queue_t, dispatch_block_t block) {
    auto& queue = platform::MainQueue::shared();
    queue.enqueue(queue.now(), std::move(block));
}

void dispatch_after(dispatch_time_t when, dispatch_queue_t, dispatch_block_t block) {
    auto& queue = platform::MainQueue::shared();
    constexpr auto limit = static_cast<dispatch_time_t>(std::numeric_limits<std::int64_t>::max());
    auto due = static_cast<std::int64_t>(std::min(when, limit));
    // A deadline already past becomes the current instant, so the closure queues behind work
    // already due now.
    queue.enqueue(std::max(due, queue.now()), std::move(block));
}

void dispatch_once(dispatch_once_t* guard, const dispatch_block_t& block) {
    // The guard is marked before the block runs, so a block that reaches the same guard again
    // returns here.
    if (*guard != 0) return;
    *guard = ~0L;
    block();
}

namespace platform {

MainQueue& MainQueue::shared() {
    static MainQueue queue;
    return queue;
}

bool MainQueue::later(const Item& a, const Item& b) {
    // The standard heap keeps its largest element in front, hence the reversed comparison.
    return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
}

void MainQueue::enqueue(std::int64_t due, dispatch_block_t block) {
    items_.push_back(Item{due, sequence_++, std::move(block)});
    std::push_heap(items_.begin(), items_.end(), &later);
}

bool MainQueue::runDue() {
    bool ran = false;
    while (!items_.empty() && items_.front().due <= now_) {
        std::pop_heap(items_.begin(), items_.end(), &later);
        // The closure is moved out and its item removed before it runs, because it may enqueue
        // more work and reallocate the vector.
        dispatch_block_t block = std::move(items_.back().block);
        items_.pop_back();
        block();
        ran = true;
    }
    return ran;
}

std::optional<std::int64_t> MainQueue::nextDue() const {
    if (items_.empty()) return std::nullopt;
    return items_.front().due;
}

void MainQueue::advance(std::int64_t nanoseconds) {
    std::int64_t end = now_ + nanoseconds;
    runDue();
    // From 0, advancing by 10 with work due at 3 and 12 runs the first with the clock at 3, ends
    // at 10 and leaves the second queued. Work queued on the way is included if it falls due by
    // the end.
    while (auto due = nextDue()) {
        if (*due > end) break;
        now_ = std::max(*due, now_);
        runDue();
    }
    now_ = end;
    runDue();
}

void MainQueue::clear() {
    items_.clear();
    now_ = 0;
    sequence_ = 0;
}

} // namespace platform
