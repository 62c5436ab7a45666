/*
 * Owns the process-wide action log, created empty on first use.
 */
#include "platform/frameworks/springboard/stock_actions.h"

namespace frameworks {

std::vector<std::string>& springBoardActions() {
    static std::vector<std::string> log;
    return log;
}

} // namespace frameworks
