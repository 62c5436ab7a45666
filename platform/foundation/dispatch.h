#pragma once

// The main queue of this process on the device's virtual clock. Nothing runs inside the call that
// queues it: the device runs due work after each of its commands, and `wait` advances the clock.

#include "dispatch/dispatch.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// The device's control of the main queue and the clock. Times are virtual nanoseconds since boot.
class MainQueue {
public:
    static MainQueue& shared();

    std::int64_t now() const { return now_; }
    void setNow(std::int64_t now) { now_ = now; }
    void enqueue(std::int64_t due, dispatch_block_t block);
    // Runs every closure due at the current instant, including those queued while running, in
    // deadline order and queueing order among equal deadlines. Answers whether anything ran.
    bool runDue();
    std::optional<std::int64_t> nextDue() const;
    // Runs what is due now, then moves the clock on by `nanoseconds`, stopping at every deadline
    // on the way to run what falls due there: a single process's `wait`.
    void advance(std::int64_t nanoseconds);
    bool idle() const { return items_.empty(); }
    void clear();

private:
    struct Item {
        std::int64_t due;
        std::uint64_t sequence;
        dispatch_block_t block;
    };
    // Orders the heap so that its front is the earliest deadline, the first queued among equals.
    static bool later(const Item& a, const Item& b);
    std::int64_t now_ = 0;
    std::uint64_t sequence_ = 0;
    std::vector<Item> items_; // a heap by `later`, so each closure costs a logarithm, not a scan
};

} // namespace platform
