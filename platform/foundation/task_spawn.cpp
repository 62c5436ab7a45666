#include "platform/foundation/task_spawn.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace foundation {

namespace {

// The kernel's "sigignore" and "sigcatch" of this process, fields 33 and 34 of a stat line (two
// masks of signal 1 upwards, one bit a signal), or nothing when there is no such line to read.
std::optional<std::uint64_t> ignoredOrCaughtFromStat() {
    int fd = open("/proc/thread-self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char line[4096];
    std::size_t length = 0;
    while (length < sizeof line) {
        ssize_t count = read(fd, line + length, sizeof line - length);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        length += static_cast<std::size_t>(count);
    }
    close(fd);
    // pid (name) state ppid …: the name may hold spaces and parentheses, so count after its last
    // ')'.
    std::string_view text(line, length);
    std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(nameEnd + 1);
    std::uint64_t masks[2] = {};
    for (int field = 3, found = 0; found < 2; ++field) {
        std::size_t begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(begin);
        std::size_t end = std::min(rest.find(' '), rest.size());
        if (field >= 33) {
            auto [at, problem] = std::from_chars(rest.data(), rest.data() + end, masks[found]);
            if (problem != std::errc() || at != rest.data() + end) return std::nullopt;
            ++found;
        }
        rest.remove_prefix(end);
    }
    return masks[0] | masks[1];
}

// Puts `fd` at `target` for the program; a descriptor already there only loses close-on-exec.
bool place(int fd, int target) {
    if (fd < 0) return true;
    if (fd == target) return fcntl(fd, F_SETFD, 0) == 0;
    return dup2(fd, target) == target;
}

// Closes every descriptor above the standard streams; one by one up to `limit` on a kernel that
// cannot close a range.
bool closeTheRest(int limit) {
    if (close_range(STDERR_FILENO + 1, ~0U, 0) == 0) return true;
    if (errno != ENOSYS) return false;
    for (int fd = STDERR_FILENO + 1; fd < limit; ++fd)
        close(fd);
    return true;
}

// The signals the child puts back to their default, listed by the parent.
struct Resets {
    int signals[NSIG];
    int count = 0;
};

// The child between vfork and execve. It runs on the waiting parent thread's stack and memory, so
// it only makes system calls and writes `error`. The parent's signal handlers are its code in its
// memory: every handled signal goes to its default before any signal is unblocked, and so does
// every ignored one, which the program would otherwise inherit ignored.
[[noreturn]] void becomeProgram(const SpawnRequest& request, const Resets& resets,
                                int descriptorLimit, volatile int& error) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (int i = 0; i < resets.count; ++i)
        sigaction(resets.signals[i], &fallback, nullptr);
    if (!place(request.input, STDIN_FILENO) || !place(request.output, STDOUT_FILENO) ||
        !closeTheRest(descriptorLimit)) {
        error = errno;
        _exit(127);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(request.program, request.argv, request.envp);
    error = errno;
    _exit(127);
}

} // namespace

sigset_t signalsToReset() {
    sigset_t signals;
    sigemptyset(&signals);
    // One mask covers every signal where a long has a bit for each; elsewhere ask signal by signal.
    constexpr bool oneMask = NSIG - 1 <= 64 && sizeof(unsigned long) * 8 >= NSIG - 1;
    if (auto mask = oneMask ? ignoredOrCaughtFromStat() : std::nullopt) {
        for (int signal = 1; signal < NSIG; ++signal)
            if (*mask >> (signal - 1) & 1) sigaddset(&signals, signal);
        return signals;
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_DFL)
            sigaddset(&signals, signal);
    }
    return signals;
}

SpawnResult spawnProgram(const SpawnRequest& request) {
    sigset_t toReset = signalsToReset();
    Resets resets;
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&toReset, signal) == 1) resets.signals[resets.count++] = signal;
    // No signal may reach the child before it has set its handlers to the default; this thread's
    // mask is the child's until then.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    rlimit descriptors{};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    int descriptorLimit =
        descriptors.rlim_cur > 65536 ? 65536 : static_cast<int>(descriptors.rlim_cur);
    volatile int error = 0;
    pid_t pid = vfork();
    if (pid == 0) becomeProgram(request, resets, descriptorLimit, error);
    int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) return {0, forkError};
    if (error != 0) {
        int ignored = 0;
        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
        return {0, error};
    }
    return {pid, 0};
}

} // namespace foundation
