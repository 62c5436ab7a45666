#pragma once

// The plug-ins' spelling of `uname`, on the phone: POSIX's own record and function.

#include <sys/utsname.h>

namespace platform {

using utsname = ::utsname;

inline int uname(utsname* name) {
    return ::uname(name);
}

} // namespace platform
