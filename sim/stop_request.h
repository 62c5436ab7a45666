#pragma once

// A stop that a signal asked of the program. The signal handler (script/stop_signal.h) records
// the signal; work that can run long (unpacking a package) looks between its blocks and raises
// Stopped, so the run ends at once and the device still removes its folder.

#include <csignal>
#include <stdexcept>

namespace sim {

// The signal that asked the program to stop, 0 while none has.
extern volatile std::sig_atomic_t stopSignal;

class Stopped : public std::runtime_error {
public:
    explicit Stopped(int signal) : std::runtime_error("stopped by a signal"), signal_(signal) {}
    int signal() const { return signal_; }

private:
    int signal_;
};

// Raises Stopped when a signal has asked the program to stop.
inline void stopIfSignalled() {
    if (int signal = stopSignal) throw Stopped(signal);
}

} // namespace sim
