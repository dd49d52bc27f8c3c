/*
 * Threads serving the folder share the set of said texts and the choice of output, under one lock.
 */
#include "cli/mount/MountReport.h"

#include <cstdio>
#include <syslog.h>

namespace quorvin {

void TMountReport::Once(const std::string& Text) {
    const std::lock_guard Lock(FLock);
    // insert gives false for a text already held.
    if (!FSaid.insert(Text).second) {
        return;
    }
    if (FToSystemLog) {
        syslog(LOG_WARNING, "%s", Text.c_str());
    } else {
        std::fprintf(stderr, "quorvin-mount: %s\n", Text.c_str());
    }
}

void TMountReport::ToSystemLog() {
    const std::lock_guard Lock(FLock);
    openlog("quorvin-mount", LOG_PID, LOG_USER);
    FToSystemLog = true;
}

} // namespace quorvin
