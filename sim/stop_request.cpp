#include "sim/stop_request.h"

namespace sim {

volatile std::sig_atomic_t stopSignal = 0;

} // namespace sim
