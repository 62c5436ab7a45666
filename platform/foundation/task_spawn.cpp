#include "platform/foundation/task_spawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace foundation {

namespace {

// Signals a host commonly ignores, yet a program of a pipeline must get at their default: a
// pipeline whose reader has gone then ends instead of spinning.
bool startsAtDefault(int signal) {
    switch (signal) {
    case SIGPIPE:
    case SIGCHLD:
    case SIGINT:
    case SIGQUIT:
    case SIGTERM:
    case SIGHUP:
        return true;
    default:
        return false;
    }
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

// The child between vfork and execve. It runs on the waiting parent thread's stack and memory, so
// it only makes system calls and writes `error`. The parent's signal handlers are its code in its
// memory: every handled signal goes to its default before any signal is unblocked.
[[noreturn]] void becomeProgram(const SpawnRequest& request, int descriptorLimit,
                                volatile int& error) {
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (signal == SIGKILL || signal == SIGSTOP || sigaction(signal, nullptr, &current) != 0)
            continue;
        bool handled = current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
        if (!handled && !startsAtDefault(signal)) continue;
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
    }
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

SpawnResult spawnProgram(const SpawnRequest& request) {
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
    if (pid == 0) becomeProgram(request, descriptorLimit, error);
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
