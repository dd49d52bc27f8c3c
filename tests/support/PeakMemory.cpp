/*
 * Asks the system for the process's peak resident memory, in KiB on either side: Windows counts in
 * bytes, hence the division, while Linux already reports KiB.
 */
#include "tests/support/PeakMemory.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on
#else
#include <sys/resource.h>
#endif

namespace quorvin::test {

long PeakResidentKiB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS Counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters)) {
        return 0;
    }
    return static_cast<long>(Counters.PeakWorkingSetSize / 1024);
#else
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
#endif
}

} // namespace quorvin::test
