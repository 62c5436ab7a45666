#pragma once

// The phone's libdispatch, the part the plug-ins call. C++ without the blocks extension reaches it
// through the `_f` functions, which take a context and a function; the C++ overloads below take
// any callable, copied to the heap and freed once it has run, as a block would be.

#include <cstdint>
#include <type_traits>
#include <utility>

extern "C" {

typedef struct dispatch_queue_s* dispatch_queue_t;
typedef std::uint64_t dispatch_time_t;
typedef long dispatch_once_t;
typedef void (*dispatch_function_t)(void* context);

#define DISPATCH_TIME_NOW (0ull)
#define NSEC_PER_SEC 1000000000ull

extern struct dispatch_queue_s _dispatch_main_q;

dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t delta);
void dispatch_async_f(dispatch_queue_t queue, void* context, dispatch_function_t work);
void dispatch_after_f(dispatch_time_t when, dispatch_queue_t queue, void* context,
                      dispatch_function_t work);
void dispatch_once_f(dispatch_once_t* predicate, void* context, dispatch_function_t function);
}

inline dispatch_queue_t dispatch_get_main_queue() {
    return &_dispatch_main_q;
}

namespace dispatch_detail {

template <class F> void runOnce(void* context) {
    F* work = static_cast<F*>(context);
    (*work)();
    delete work;
}

template <class F> void runInPlace(void* context) {
    (*static_cast<F*>(context))();
}

} // namespace dispatch_detail

template <class F>
requires std::is_invocable_v < std::decay_t<F>
& > void dispatch_async(dispatch_queue_t queue, F&& work) {
    using Work = std::decay_t<F>;
    dispatch_async_f(queue, new Work(std::forward<F>(work)), &dispatch_detail::runOnce<Work>);
}

template <class F>
requires std::is_invocable_v < std::decay_t<F>
& > void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, F&& work) {
    using Work = std::decay_t<F>;
    dispatch_after_f(when, queue, new Work(std::forward<F>(work)), &dispatch_detail::runOnce<Work>);
}

template <class F>
requires std::is_invocable_v<F&>
void dispatch_once(dispatch_once_t* predicate, F&& work) {
    dispatch_once_f(predicate, &work, &dispatch_detail::runInPlace<std::remove_reference_t<F>>);
}
