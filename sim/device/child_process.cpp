/*
 * Runs one child program at the far end of a Unix socket pair and trades JSON messages with it,
 * one request and one reply at a time. The constructor makes the pair, starts the child with its
 * end as fd 3 and keeps the other end in the channel. A broken exchange goes through fail, which
 * reaps the child and throws DeviceFailure; stop asks for an exit and falls back to SIGKILL. Both
 * end in reap, and once reaped_ is set request throws and stop returns an empty text.
 */
#include "sim/device/child_process.h"

#include "sim/errors.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sim {
namespace {

// The fd the socket has in the process, as `--ipc-fd` tells it.
constexpr int processSocketFd = 3;
// Virtual time never waits; only a process that hangs makes the device wait this long.
constexpr int answerTimeoutMilliseconds = 60000;
constexpr int exitTimeoutMilliseconds = 10000;

pid_t spawn(const std::string& program, const std::vector<std::string>& arguments, int childEnd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copy on fd 3 has no close-on-exec flag, so the child keeps it although childEnd itself
    // closes at the exec.
    posix_spawn_file_actions_adddup2(&actions, childEnd, processSocketFd);
    // No fd of the device, such as another process's socket, leaks into the process.
    posix_spawn_file_actions_addclosefrom_np(&actions, processSocketFd + 1);
    // The pointers reach into the strings of `arguments`, which must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The process leads a process group of its own, so that a terminal's Ctrl-C reaches
    // orlet-sim alone, which ends its processes as it ends a run.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number, so the message is made from that value and not from
    // errno.
    if (error != 0) throw DeviceFailure("cannot start " + program + ": " + std::strerror(error));
    return pid;
}

// Exit status 0 gives an empty text, which callers read as a clean end; status 2 gives "exited
// with status 2".
std::string describeStatus(int status) {
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return "";
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status))
        return "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "ended with status " + std::to_string(status);
}

} // namespace

ChildProcess::SocketPair ChildProcess::openSocketPair() {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        throw DeviceFailure(std::string("cannot make a socket: ") + std::strerror(errno));
    // Above the standard fds, so that setting up the child's fds never overwrites it.
    int childEnd = fcntl(sockets[1], F_DUPFD_CLOEXEC, 10);
    ::close(sockets[1]);
    if (childEnd < 0) {
        ::close(sockets[0]);
        throw DeviceFailure(std::string("cannot make a socket: ") + std::strerror(errno));
    }
    return {sockets[0], childEnd};
}

ChildProcess::ChildProcess(const std::string& program, std::string bundleIdentifier,
                           const std::string& deviceRoot,
                           const std::vector<std::string>& confinement)
    : ChildProcess(openSocketPair(), program, std::move(bundleIdentifier), deviceRoot,
                   confinement) {}

// Takes over childEnd and closes it whether or not the spawn works. A copy left open here would
// keep the stream from ending when the child dies, and request would wait out its whole timeout.
ChildProcess::ChildProcess(SocketPair sockets, const std::string& program,
                           std::string bundleIdentifier, const std::string& deviceRoot,
                           const std::vector<std::string>& confinement)
    : bundleIdentifier_(std::move(bundleIdentifier)), channel_(sockets.deviceEnd) {
    try {
        std::vector<std::string> arguments = {program,
                                              "--bundle",
                                              bundleIdentifier_,
                                              "--root",
                                              deviceRoot,
                                              "--ipc-fd",
                                              std::to_string(processSocketFd)};
        arguments.insert(arguments.end(), confinement.begin(), confinement.end());
        pid_ = spawn(program, arguments, sockets.childEnd);
    } catch (...) {
        ::close(sockets.childEnd);
        reaped_ = true;
        throw;
    }
    ::close(sockets.childEnd);
}

ChildProcess::~ChildProcess() {
    if (!reaped_) stop();
}

protocol::Reply ChildProcess::request(const nlohmann::json& request) {
    if (reaped_) throw DeviceFailure(bundleIdentifier_ + " is not running");
    if (!channel_.send(request)) fail("died");
    std::optional<nlohmann::json> answer;
    try {
        answer = channel_.receive(answerTimeoutMilliseconds);
    } catch (const std::exception& error) {
        fail(std::string("answered nonsense: ") + error.what());
    }
    if (!answer) {
        // A process that timed out may still be running, so it is killed first; otherwise the
        // waitpid in reap could block for as long as it hangs.
        if (channel_.timedOut()) {
            ::kill(pid_, SIGKILL);
            fail("did not answer within " + std::to_string(answerTimeoutMilliseconds / 1000) +
                 " s");
        }
        fail("died");
    }
    try {
        return protocol::decodeReply(std::move(*answer));
    } catch (const std::exception& error) {
        fail(std::string("answered nonsense: ") + error.what());
    }
}

// Reaps first, because the wait status completes the message: a crash reads "… (pid 41) died: it
// was killed by signal 11 (…)".
void ChildProcess::fail(const std::string& what) {
    std::string how = reap();
    std::string message = bundleIdentifier_ + " (pid " + std::to_string(pid_) + ") " + what;
    if (!how.empty()) message += ": it " + how;
    throw DeviceFailure(message);
}

// Only the arrival of an answer counts, not what it says. A failed send, a timeout or an
// unreadable answer all lead to SIGKILL, so that reap has an end to wait for.
std::string ChildProcess::stop() {
    if (reaped_) return "";
    bool answered = false;
    if (channel_.send({{"op", protocol::opExit}})) {
        try {
            answered = channel_.receive(exitTimeoutMilliseconds).has_value();
        } catch (const std::exception&) {
        }
    }
    if (!answered) ::kill(pid_, SIGKILL);
    return reap();
}

// reaped_ is set before the wait, so a pid is waited for at most once even when waitpid fails; an
// interrupted wait is simply repeated.
std::string ChildProcess::reap() {
    channel_.close();
    if (reaped_) return "";
    reaped_ = true;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) return std::string("could not be reaped: ") + std::strerror(errno);
    }
    return describeStatus(status);
}

} // namespace sim
