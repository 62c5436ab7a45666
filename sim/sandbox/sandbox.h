#pragma once

// The confinement of a simulated process. A package's code (its plug-ins, its pane, anything a
// process starts) runs inside the device and nowhere else: once confined, a process and every
// program it starts can write only beneath the folders it was given, read and run only what it
// was given, open no socket and signal no process outside the sandbox. The kernel enforces it
// (Landlock for files, TCP ports, abstract sockets and signals; a seccomp filter that refuses
// every new socket), and nothing undoes it: the process keeps it until it ends.

#include <optional>
#include <string>
#include <vector>

namespace sim::sandbox {

// What a confined process may reach. Paths that do not exist are left out.
struct Reach {
    std::vector<std::string> writable; // folders (or files) written, made and removed beneath
    std::vector<std::string> readable; // folders (or files) read and run beneath
};

// The Landlock ABI of this machine's kernel, or none when it cannot confine (too old, or
// Landlock turned off).
std::optional<int> landlockVersion();

// Why this machine cannot confine its processes, or none when it can.
std::optional<std::string> whyNotConfinable();

// Confines the calling process and all it starts to `reach`. Raises std::runtime_error naming
// what failed; a process that cannot be confined must not go on to load a package's code.
void confine(const Reach& reach);

// What every confined process reads besides its device: the system's libraries, its fonts and
// their caches, the programs a device runs, and the few device files programs open.
std::vector<std::string> systemReadable();

// The suppression files the sanitizers' options of this process name (a sanitizer build's tests
// set them), which a confined sanitized program must still read.
std::vector<std::string> sanitizerFiles();

} // namespace sim::sandbox
