/*
 * Copies the simulated device's identity into the caller's record: release and machine come from
 * the current environment's profile, the other three fields are fixed texts, and a null record
 * answers -1.
 */
#include "platform/foundation/utsname.h"

#include "platform/foundation/environment.h"

#include <cstdio>

namespace platform {

int uname(utsname* name) {
    if (!name) return -1;
    const Profile& profile = Environment::current().profile;
    std::snprintf(name->sysname, sizeof name->sysname, "%s", "Darwin");
    std::snprintf(name->nodename, sizeof name->nodename, "%s", "iPhone");
    std::snprintf(name->release, sizeof name->release, "%s", profile.systemVersion.c_str());
    std::snprintf(name->version, sizeof name->version, "%s", "Darwin Kernel");
    std::snprintf(name->machine, sizeof name->machine, "%s", profile.machine.c_str());
    return 0;
}

} // namespace platform
