#include "platform/foundation/operation_queue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace foundation {

// Shared with the threads, so that a thread can go on draining the blocks even when the queue is
// released by one of its own blocks.
struct NSOperationQueue::Threads {
    const pid_t process = getpid();
    std::mutex mutex;
    std::condition_variable work;     // a block was added, or the queue ends
    std::condition_variable finished; // no block is left to run
    std::deque<dispatch_block_t> blocks;
    std::size_t unfinished = 0; // added and not yet run to their end
    std::size_t waiting = 0;    // threads waiting for a block
    bool ending = false;
    std::vector<std::thread> threads;

    bool isOwnThread() const {
        auto self = std::this_thread::get_id();
        return std::any_of(threads.begin(), threads.end(),
                           [self](const std::thread& thread) { return thread.get_id() == self; });
    }

    static void run(const std::shared_ptr<Threads>& shared) {
        Threads& queue = *shared;
        std::unique_lock lock(queue.mutex);
        for (;;) {
            ++queue.waiting;
            queue.work.wait(lock, [&queue] { return queue.ending || !queue.blocks.empty(); });
            --queue.waiting;
            if (queue.blocks.empty()) return; // ending, and nothing left to drain
            dispatch_block_t block = std::move(queue.blocks.front());
            queue.blocks.pop_front();
            lock.unlock();
            block();
            // What the block holds goes before anyone learns that it is done: the one who waits
            // for it may unload the code that destroys it.
            block = nullptr;
            lock.lock();
            if (--queue.unfinished == 0) queue.finished.notify_all();
        }
    }
};

namespace {

// Threads of a parent process, copied into a child made by fork without the threads themselves:
// never touched again, and kept reachable so that nothing reports them as lost.
std::vector<std::shared_ptr<void>>& leftByFork() {
    static auto* threads = new std::vector<std::shared_ptr<void>>();
    return *threads;
}

} // namespace

std::shared_ptr<NSOperationQueue> NSOperationQueue::new_() {
    return objc::make<NSOperationQueue>("NSOperationQueue");
}

NSOperationQueue::NSOperationQueue() : threads_(std::make_shared<Threads>()) {}

NSOperationQueue::~NSOperationQueue() {
    if (threads_->process != getpid()) {
        leftByFork().push_back(std::move(threads_));
        return;
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threads_->mutex);
        threads_->ending = true;
        threads.swap(threads_->threads);
    }
    threads_->work.notify_all();
    // The threads run what is left, then end.
    auto self = std::this_thread::get_id();
    for (std::thread& thread : threads) {
        if (thread.get_id() == self)
            thread.detach(); // released by its own block: this thread ends after it
        else
            thread.join();
    }
}

NSOperationQueue::Threads& NSOperationQueue::threads() {
    if (threads_->process != getpid()) {
        leftByFork().push_back(std::move(threads_));
        threads_ = std::make_shared<Threads>();
    }
    return *threads_;
}

void NSOperationQueue::setMaxConcurrentOperationCount(long count) {
    if (count < NSOperationQueueDefaultMaxConcurrentOperationCount || count == 0)
        throw objc::NSException("NSInvalidArgumentException",
                                "the count of operations at once must be positive or -1");
    maxConcurrentOperationCount_ = count;
}

long NSOperationQueue::maxConcurrentOperationCount() const {
    return maxConcurrentOperationCount_;
}

void NSOperationQueue::addOperationWithBlock(dispatch_block_t block) {
    Threads& queue = threads();
    long most = maxConcurrentOperationCount_;
    std::size_t limit = most > 0 ? static_cast<std::size_t>(most)
                                 : std::max(1u, std::thread::hardware_concurrency());
    std::lock_guard lock(queue.mutex);
    queue.blocks.push_back(std::move(block));
    ++queue.unfinished;
    if (queue.blocks.size() <= queue.waiting || queue.threads.size() >= limit) {
        queue.work.notify_one();
        return;
    }
    try {
        queue.threads.emplace_back(Threads::run, threads_);
    } catch (const std::system_error& error) {
        if (!queue.threads.empty()) return; // a thread there is runs it later
        queue.blocks.pop_back();
        --queue.unfinished;
        throw objc::NSException("NSInternalInconsistencyException",
                                std::string("cannot start a thread: ") + error.what());
    }
}

void NSOperationQueue::waitUntilAllOperationsAreFinished() {
    Threads& queue = threads();
    std::unique_lock lock(queue.mutex);
    if (queue.unfinished != 0 && queue.isOwnThread())
        throw objc::NSException("NSInternalInconsistencyException",
                                "a block of the queue cannot wait for the queue");
    queue.finished.wait(lock, [&queue] { return queue.unfinished == 0; });
}

} // namespace foundation
