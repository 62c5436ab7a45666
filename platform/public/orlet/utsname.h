#pragma once

// `uname`: the system-name record of the device, whose `machine` field is the hardware model
// identifier (such as "iPhone6,2"). The phone's are the POSIX `struct utsname` and `uname()` of
// <sys/utsname.h>; here they keep the platform's namespace, so they never meet the host's own.

namespace platform {

struct utsname {
    char sysname[256];
    char nodename[256];
    char release[256];
    char version[256];
    char machine[256];
};

// Fills the record; answers 0. Fields too long for the record are cut.
int uname(utsname* name);

} // namespace platform
