#pragma once

// How a program of the device stops when asked: the first SIGINT, SIGTERM or SIGHUP sets
// `stopSignal` (sim/stop_request.h), so that a run ends before its next line, or between the
// blocks of a package it unpacks, and the device still shuts down and removes its folder; a second
// one ends the program at once.

#include "sim/stop_request.h"

namespace sim {

// Installs the handlers that set stopSignal.
void stopOnSignals();

} // namespace sim
