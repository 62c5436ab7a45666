#pragma once

// `CFLog`: a line for the device log of this process, formatted as `stringWithFormat:` formats
// (Foundation/format.h). The format is a text or, as on the phone, a CFString (`CFSTR("…")`).

#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/format.h"

#include <string>
#include <string_view>

namespace platform {

// Writes one line, exactly as given, to this process's log at `level`.
void logLine(int level, std::string text);

} // namespace platform

template <class... A> void CFLog(int level, std::string_view format, const A&... args) {
    platform::logLine(level, foundation::stringWithFormat(format, args...));
}
template <class... A> void CFLog(int level, const CFStringRef& format, const A&... args) {
    CFLog(level, std::string_view(foundation::unbox(format).textOr("")), args...);
}
