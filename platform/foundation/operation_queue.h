#pragma once

// Work beside the calling thread: `NSOperationQueue`, whose blocks run on threads of its own, in
// the order they were added, as many at once as the queue allows.
//
// A queue starts a thread when it is given a block that no thread of it is free for, up to the
// count it may run at once, and keeps its threads for its whole life, so work added again later
// starts at once on a waiting thread. Releasing the queue waits for the blocks it was given, then
// ends its threads and joins them: a plug-in that keeps a queue in a file-level variable leaves no
// thread behind when it is unloaded or the process exits. A process made by fork has none of its
// parent's threads; a queue used there starts threads of its own in it, and the blocks left to its
// parent's threads are the parent's.
//
// A block must not let an exception escape: that ends the process, as it does on the device.

#include "platform/foundation/dispatch.h"
#include "platform/runtime/objc.h"

#include <atomic>
#include <memory>

namespace foundation {

constexpr long NSOperationQueueDefaultMaxConcurrentOperationCount = -1;

class NSOperationQueue final : public objc::Object {
public:
    // `[NSOperationQueue new]`.
    static std::shared_ptr<NSOperationQueue> new_();
    NSOperationQueue();
    ~NSOperationQueue() override;

    // How many blocks may run at once; the default runs one for each processor of the machine.
    // Raises NSInvalidArgumentException for a count below the default's -1 or of 0.
    void setMaxConcurrentOperationCount(long count);
    long maxConcurrentOperationCount() const;

    // Raises NSInternalInconsistencyException, the block not added, only when the queue has no
    // thread and cannot start one: a block that was added always runs.
    void addOperationWithBlock(dispatch_block_t block);
    // Blocks the calling thread until every block added so far has run; called from one of the
    // queue's own blocks it would wait for itself, and raises NSInternalInconsistencyException.
    void waitUntilAllOperationsAreFinished();

private:
    struct Threads;
    // This process's threads of the queue, made again in a child made by fork.
    Threads& threads();

    std::atomic<long> maxConcurrentOperationCount_ =
        NSOperationQueueDefaultMaxConcurrentOperationCount;
    std::shared_ptr<Threads> threads_;
};

} // namespace foundation
