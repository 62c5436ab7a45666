#pragma once

// Starting a program for NSTask. The process is made with vfork: it borrows this thread's memory
// and stack until the program's image replaces it, so a start copies no address space and maps and
// unmaps no stack of its own (posix_spawn does, and every unmap flushes each processor that runs
// this process), which cuts a start by a fifth to a quarter on the machines measured.

#include <csignal>

namespace foundation {

struct SpawnRequest {
    const char* program = nullptr; // a host path, run as it is (never looked up on PATH)
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    int input = -1;  // the child's standard input; -1 keeps this process's own
    int output = -1; // the child's standard output; -1 keeps this process's own
};

// The new process's id. The child keeps only its standard streams and starts with no blocked signal
// and every signal at its default, even those this process ignores (a pipeline whose reader has
// gone ends on SIGPIPE instead of spinning). Answers the error number instead when the program
// cannot be started; the failed child is reaped by then.
struct SpawnResult {
    int pid = 0;
    int error = 0;
};
SpawnResult spawnProgram(const SpawnRequest& request);

// The signals a child must put back to their default before it may be given any: those this
// process has a handler for or ignores, as they are now. Decided in the parent at each start, from
// one read of what the kernel keeps for this process, so that the child between vfork and execve
// makes one call for each of those signals instead of asking after every signal there is.
sigset_t signalsToReset();

} // namespace foundation
