// Tasks and pipes: real programs of the host, started inside a device folder, joined by pipes.

#include "platform/foundation/operation_queue.h"
#include "platform/foundation/task.h"
#include "platform/foundation/task_spawn.h"
#include "platform/platform.h"
#include "testing/device_folder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using foundation::Data;
using foundation::NSOperationQueue;
using foundation::NSPipe;
using foundation::NSTask;

namespace fs = std::filesystem;

namespace {

class Tasks : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "bin");
        for (const char* program : {"printf", "cat", "tr"})
            fs::create_symlink(fs::path("/usr/bin") / program, root / "bin" / program);
        platform::setUp({}, root.string(), "com.apple.springboard");
    }

    static std::string text(const Data& data) { return {data.bytes.begin(), data.bytes.end()}; }

    ScratchFolder root{"task"};
};

TEST_F(Tasks, JoinsProgramsByPipesAndPassesArgumentsUntouched) {
    auto first = NSTask::new_();
    first->setLaunchPath("/bin/printf");
    // No shell sees the arguments: quotes, $ and ; arrive as they are.
    first->setArguments({"%s|", "a b", "$HOME; echo 'x'"});
    auto between = NSPipe::new_();
    first->setStandardOutput(between);
    first->launch();

    auto second = NSTask::new_();
    second->setLaunchPath("/bin/tr");
    second->setArguments({"a-z", "A-Z"});
    second->setStandardInput(between);
    auto out = NSPipe::new_();
    second->setStandardOutput(out);
    second->launch();

    EXPECT_EQ(text(out->fileHandleForReading()->readDataToEndOfFile()), "A B|$HOME; ECHO 'X'|");
}

TEST_F(Tasks, ReachesTheEndOfAPipeOnceItsWritersAreDone) {
    // cat ends only when no one holds the writing end of its input any more: not this process,
    // and not the program after it, which must not inherit it.
    auto writer = NSTask::new_();
    writer->setLaunchPath("/bin/printf");
    writer->setArguments({"abc"});
    auto first = NSPipe::new_();
    writer->setStandardOutput(first);
    writer->launch();
    auto relay = NSTask::new_();
    relay->setLaunchPath("/bin/cat");
    relay->setStandardInput(first);
    auto second = NSPipe::new_();
    relay->setStandardOutput(second);
    relay->launch();
    auto last = NSTask::new_();
    last->setLaunchPath("/bin/cat");
    last->setStandardInput(second);
    auto out = NSPipe::new_();
    last->setStandardOutput(out);
    last->launch();
    EXPECT_EQ(text(out->fileHandleForReading()->readDataToEndOfFile()), "abc");
}

TEST_F(Tasks, ResolvesLaunchPathsInsideTheDevice) {
    // /bin/cat exists on the host but this device has none.
    fs::remove(root / "bin/cat");
    auto task = NSTask::new_();
    task->setLaunchPath("/bin/cat");
    EXPECT_THROW(task->launch(), objc::NSException);
}

// The program's own view of its signals, from the kernel: the "SigBlk:" or "SigIgn:" mask.
std::uint64_t signalMask(const std::string& status, const std::string& field) {
    std::size_t at = status.find(field);
    return at == std::string::npos ? ~0ULL
                                   : std::stoull(status.substr(at + field.size()), nullptr, 16);
}

// The signals a test sets aside while it runs, put back as they were when it ends.
class SignalDispositions {
public:
    SignalDispositions() { pthread_sigmask(SIG_SETMASK, nullptr, &mask_); }
    ~SignalDispositions() {
        pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            sigaction(it->first, &it->second, nullptr);
    }
    void set(int signal, void (*handler)(int)) {
        struct sigaction action {
        }, old{};
        action.sa_handler = handler;
        sigaction(signal, &action, &old);
        saved_.emplace_back(signal, old);
    }
    void block(int signal) {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, signal);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    }

private:
    std::vector<std::pair<int, struct sigaction>> saved_;
    sigset_t mask_{};
};

void handleNothing(int) {}

TEST(SignalsToReset, AreTheHandledAndTheIgnoredOnes) {
    SignalDispositions dispositions;
    dispositions.set(SIGUSR1, handleNothing);
    dispositions.set(SIGWINCH, SIG_IGN);
    dispositions.set(SIGPIPE, SIG_DFL);
    sigset_t resets = foundation::signalsToReset();
    EXPECT_EQ(sigismember(&resets, SIGUSR1), 1);
    EXPECT_EQ(sigismember(&resets, SIGWINCH), 1);
    EXPECT_EQ(sigismember(&resets, SIGPIPE), 0);
    // The kernel's view agrees with asking every signal in turn.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue; // the C library's own
        EXPECT_EQ(sigismember(&resets, signal) == 1, current.sa_handler != SIG_DFL) << signal;
    }
}

TEST_F(Tasks, StartsProgramsWithNoBlockedSignalAndEverySignalAtItsDefault) {
    fs::create_symlink("/proc/self/status", root / "status");
    auto programStatus = [this] {
        auto task = NSTask::new_();
        task->setLaunchPath("/bin/cat");
        task->setArguments({(root / "status").string()});
        auto out = NSPipe::new_();
        task->setStandardOutput(out);
        task->launch();
        return text(out->fileHandleForReading()->readDataToEndOfFile());
    };
    // A program started before the host changes its signals: what the host decides for a start
    // holds for that start only.
    programStatus();
    // A host that ignores SIGPIPE, SIGHUP and SIGWINCH, blocks SIGUSR2 and handles SIGUSR1 while it
    // starts a program: none of it reaches the program.
    SignalDispositions dispositions;
    for (int ignored : {SIGPIPE, SIGHUP, SIGWINCH})
        dispositions.set(ignored, SIG_IGN);
    dispositions.set(SIGUSR1, handleNothing);
    dispositions.block(SIGUSR2);
    std::string status = programStatus();
    EXPECT_EQ(signalMask(status, "SigBlk:"), 0u) << status;
    EXPECT_EQ(signalMask(status, "SigIgn:"), 0u) << status;
    EXPECT_EQ(signalMask(status, "SigCgt:"), 0u) << status;
}

TEST_F(Tasks, RefusesWhatCannotBeLaunched) {
    auto unset = NSTask::new_();
    EXPECT_THROW(unset->launch(), objc::NSException);

    auto notProgram = NSTask::new_();
    fs::create_directories(root / "usr/sbin");
    notProgram->setLaunchPath("/usr/sbin"); // a folder
    EXPECT_THROW(notProgram->launch(), objc::NSException);

    auto twice = NSTask::new_();
    twice->setLaunchPath("/bin/printf");
    twice->setArguments({""});
    twice->launch();
    EXPECT_THROW(twice->launch(), objc::NSException);
}

// The kernel's id of the calling thread, which names it under /proc/self/task.
pid_t threadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// Blocks that wait, up to a time limit, until `count` of them are there at once.
class Rendezvous {
public:
    explicit Rendezvous(std::size_t count) : count_(count) {}
    bool meet() {
        std::unique_lock lock(mutex_);
        ++present_;
        arrived_.notify_all();
        return arrived_.wait_for(lock, std::chrono::seconds(20),
                                 [this] { return present_ >= count_; });
    }

private:
    std::size_t count_;
    std::size_t present_ = 0;
    std::mutex mutex_;
    std::condition_variable arrived_;
};

TEST(OperationQueue, RunsItsBlocksAtOnceOnThreadsItKeepsUntilReleased) {
    auto queue = std::make_shared<NSOperationQueue>();
    EXPECT_THROW(queue->setMaxConcurrentOperationCount(0), objc::NSException);
    EXPECT_THROW(queue->setMaxConcurrentOperationCount(-2), objc::NSException);
    queue->setMaxConcurrentOperationCount(7);
    std::mutex mutex;
    std::set<pid_t> threads;
    for (int sampling = 0; sampling < 3; ++sampling) {
        Rendezvous seven(7);
        std::atomic<int> met = 0;
        for (int i = 0; i < 7; ++i) {
            queue->addOperationWithBlock([&] {
                met += seven.meet();
                std::lock_guard lock(mutex);
                threads.insert(threadId());
            });
        }
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(met, 7) << "the seven blocks did not run at once";
    }
    EXPECT_EQ(threads.size(), 7u) << "the same seven threads run every round";
    queue.reset();
    for (pid_t thread : threads)
        EXPECT_FALSE(fs::exists("/proc/self/task/" + std::to_string(thread))) << "not joined";
}

TEST(OperationQueue, RunsBlocksInTheOrderAddedAndNoMoreAtOnceThanAllowed) {
    for (long most : {1L, 3L}) {
        auto queue = std::make_shared<NSOperationQueue>();
        queue->setMaxConcurrentOperationCount(most);
        std::mutex mutex;
        std::vector<int> order;
        int running = 0, busiest = 0;
        for (int i = 0; i < 12; ++i) {
            queue->addOperationWithBlock([&, i] {
                {
                    std::lock_guard lock(mutex);
                    busiest = std::max(busiest, ++running);
                    order.push_back(i);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                std::lock_guard lock(mutex);
                --running;
            });
        }
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_LE(busiest, most);
        if (most == 1) {
            EXPECT_EQ(order, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        }
    }
}

TEST(OperationQueue, StartsThreadsOfItsOwnInAChildMadeByFork) {
    auto queue = std::make_shared<NSOperationQueue>();
    std::atomic<int> ran = 0;
    queue->addOperationWithBlock([&] { ++ran; });
    queue->waitUntilAllOperationsAreFinished();
    pid_t child = fork();
    if (child == 0) {
        alarm(20); // a queue waiting for its parent's threads never ends: end the child instead
        for (int i = 0; i < 7; ++i)
            queue->addOperationWithBlock([&] { ++ran; });
        queue->waitUntilAllOperationsAreFinished();
        queue.reset();
        _exit(ran == 8 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    queue->addOperationWithBlock([&] { ++ran; });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 2);
}

TEST(OperationQueue, RefusesToWaitInItsOwnBlockAndMayBeReleasedByOne) {
    auto queue = std::make_shared<NSOperationQueue>();
    std::promise<bool> refused;
    queue->addOperationWithBlock([&] {
        try {
            queue->waitUntilAllOperationsAreFinished();
            refused.set_value(false);
        } catch (const objc::NSException&) {
            refused.set_value(true);
        }
    });
    EXPECT_TRUE(refused.get_future().get());
    queue->waitUntilAllOperationsAreFinished();

    std::promise<void> released;
    NSOperationQueue* last = queue.get();
    last->addOperationWithBlock([keep = std::move(queue), &released]() mutable {
        keep.reset();
        released.set_value();
    });
    released.get_future().wait();
}

TEST(StringWithData, DecodesOnlyValidUtf8) {
    const std::pair<std::vector<std::uint8_t>, bool> cases[] = {
        {{}, true},
        {{'3', '2', '1', '\n'}, true},
        {{0xE2, 0x89, 0x85}, true},        // U+2245
        {{0xF0, 0x9F, 0x94, 0x8B}, true},  // U+1F50B
        {{0xFF, 0xFE}, false},             // never in UTF-8
        {{0xC0, 0x80}, false},             // an overlong NUL
        {{0xE0, 0x80, 0xAF}, false},       // an overlong '/'
        {{0xED, 0xA0, 0x80}, false},       // a surrogate half
        {{0xF4, 0x90, 0x80, 0x80}, false}, // beyond U+10FFFF
        {{'a', 0xE2, 0x89}, false},        // cut short
        {{0x80}, false},                   // a continuation on its own
    };
    for (const auto& [bytes, valid] : cases) {
        auto text = foundation::stringWithData(Data{bytes}, foundation::NSUTF8StringEncoding);
        EXPECT_EQ(text.has_value(), valid) << ::testing::PrintToString(bytes);
        if (text) {
            EXPECT_EQ(*text, std::string(bytes.begin(), bytes.end()));
        }
    }
}

} // namespace
