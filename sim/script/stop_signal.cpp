/*
 * Installs one handler for three signals, which only stores the signal's number because little
 * else is permitted inside a signal handler.
 */
#include "sim/script/stop_signal.h"

#include <initializer_list>

namespace sim {
namespace {

void recordStop(int signal) {
    stopSignal = signal;
}

} // namespace

void stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = recordStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

} // namespace sim
