#pragma once

// `uname`: the system-name record of the device, whose `machine` field is the hardware model
// identifier from the device's profile (such as "iPhone6,2"). In the platform's namespace, so it
// never meets the host's own record.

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
