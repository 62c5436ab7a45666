// Tasks and pipes: real programs of the host, started inside a device folder, joined by pipes.

#include "platform/foundation/task.h"
#include "platform/platform.h"
#include "testing/device_folder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

using foundation::Data;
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

TEST_F(Tasks, StartsProgramsWithNoBlockedSignalAndPipeSignalsAtTheirDefault) {
    // A host that ignores SIGPIPE and SIGHUP, blocks SIGUSR2 and handles SIGUSR1 while it starts a
    // program: none of it reaches the program.
    struct sigaction ignore {
    }, handle{}, oldPipe{}, oldHup{}, oldUsr1{};
    ignore.sa_handler = SIG_IGN;
    handle.sa_handler = [](int) {};
    sigaction(SIGPIPE, &ignore, &oldPipe);
    sigaction(SIGHUP, &ignore, &oldHup);
    sigaction(SIGUSR1, &handle, &oldUsr1);
    sigset_t blocked, oldMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);

    fs::create_symlink("/proc/self/status", root / "status");
    auto task = NSTask::new_();
    task->setLaunchPath("/bin/cat");
    task->setArguments({(root / "status").string()});
    auto out = NSPipe::new_();
    task->setStandardOutput(out);
    task->launch();
    std::string status = text(out->fileHandleForReading()->readDataToEndOfFile());

    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
    sigaction(SIGUSR1, &oldUsr1, nullptr);
    EXPECT_EQ(signalMask(status, "SigBlk:"), 0u) << status;
    std::uint64_t ignored = signalMask(status, "SigIgn:");
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << status;
    EXPECT_EQ(ignored & (1ULL << (SIGHUP - 1)), 0u) << status;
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
