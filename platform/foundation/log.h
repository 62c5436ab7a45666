#pragma once

// `CFLog`: each line goes to the device log of this process, exactly as formatted.

#include "CoreFoundation/CFLog.h"

#include <string>
#include <vector>

namespace platform {

struct LogLine {
    int level;
    std::string text;
};

class Log {
public:
    static Log& shared();
    void write(int level, std::string text) { lines_.push_back({level, std::move(text)}); }
    // The lines written since the last take.
    std::vector<LogLine> take();

private:
    std::vector<LogLine> lines_;
};

// The text without its terminal escape sequences.
std::string withoutEscapes(std::string_view text);

} // namespace platform
