#pragma once

// How a program of the device stops when asked: the first SIGINT, SIGTERM or SIGHUP sets
// `stopSignal`, so that a run ends before its next line and the device still shuts down and
// removes its folder; a second one ends the program at once.

#include <csignal>

namespace sim {

extern volatile std::sig_atomic_t stopSignal;

// Installs the handlers that set stopSignal.
void stopOnSignals();

} // namespace sim
