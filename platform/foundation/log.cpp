/*
 * Gathers a process's log lines in one shared list, which `take` hands over and leaves empty, and
 * strips terminal control sequences from text.
 */
#include "platform/foundation/log.h"

namespace platform {

Log& Log::shared() {
    static Log log;
    return log;
}

void logLine(int level, std::string text) {
    Log::shared().write(level, std::move(text));
}

std::vector<LogLine> Log::take() {
    std::vector<LogLine> taken;
    taken.swap(lines_);
    return taken;
}

std::string withoutEscapes(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            // A control sequence ends at its first letter.
            std::size_t j = i + 2;
            while (j < text.size() && !((text[j] >= '@' && text[j] <= '~')))
                ++j;
            // For "\x1b[31mred", `j` stops at 4, on the 'm', and the loop's own step passes it; an
            // unfinished sequence drops the rest.
            i = j;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

} // namespace platform
