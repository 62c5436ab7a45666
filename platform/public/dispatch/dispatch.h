#pragma once

// The main queue of this process, on the device's virtual clock. Nothing runs inside the call that
// queues it: the device runs due work after each of its commands, and `wait` advances the clock.

#include <cstdint>
#include <functional>

using dispatch_block_t = std::function<void()>;
struct dispatch_queue_s;
using dispatch_queue_t = dispatch_queue_s*;
using dispatch_time_t = std::uint64_t;
using dispatch_once_t = long;

constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
constexpr std::int64_t NSEC_PER_SEC = 1000000000;

dispatch_queue_t dispatch_get_main_queue();
// `when` is DISPATCH_TIME_NOW or an earlier result; the answer saturates instead of overflowing.
dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t deltaNanoseconds);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block);
// Runs `block` the first time a guard is passed, never again for that guard.
void dispatch_once(dispatch_once_t* guard, const dispatch_block_t& block);
