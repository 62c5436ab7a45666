#pragma once

// The phone's POSIX system-name record (<sys/utsname.h>).

extern "C" {

struct utsname {
    char sysname[256];
    char nodename[256];
    char release[256];
    char version[256];
    char machine[256];
};

int uname(struct utsname* name);
}
