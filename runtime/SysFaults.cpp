/*
 * Decides whether a call is to fail or be held back on purpose, from one process-wide plan of
 * faults. InjectFaults replaces the plan and sets the flag without which nothing is matched or
 * recorded. While it is set, Opened and Duplicated note a path for each descriptor, which the
 * descriptor form of Faulted looks up and hands to the path form.
 */
#include "runtime/SysFaults.h"

#include <atomic>
#include <cerrno>
#include <map>
#include <string>
#include <thread>

namespace quorvin::sys {

namespace {

// The faults armed, and the paths of the descriptors opened since. Untouched (one load of a flag
// a call) while none is armed.
struct TFaultPlan {
    std::vector<TFault> Faults;
    std::map<int, std::string> Paths;
};

std::atomic<bool> GArmed = false;

TFaultPlan& Plan() {
    static TFaultPlan Instance;
    return Instance;
}

} // namespace

void InjectFaults(std::vector<TFault> Faults) {
    GArmed = false;
    // The recorded paths go too: a descriptor opened earlier then matches only faults with an
    // empty PathPart.
    Plan() = {std::move(Faults), {}};
    GArmed = !Plan().Faults.empty();
}

bool CanAllocate() {
    return !faults::Faulted(TCall::Allocate, std::string_view());
}

namespace faults {

bool Faulted(TCall Call, std::string_view Path) {
    if (!GArmed.load(std::memory_order_relaxed)) {
        return false;
    }
    for (TFault& Fault : Plan().Faults) {
        // Skip counts down only on calls that match: with Skip 2, two pass and the third is hit.
        if (Fault.Call != Call || Path.find(Fault.PathPart) == std::string_view::npos ||
            Fault.Skip-- > 0) {
            continue;
        }
        if (Fault.Errno == 0) {
            std::this_thread::sleep_for(Fault.Delay);
            if (Fault.Meanwhile) {
                Fault.Meanwhile();
            }
            continue;
        }
        if (Fault.Times < 0) {
            continue; // all its failures made
        }
        // Times 2 fails twice, going from 2 to 1 and then to -1 for spent; 0 is never lowered, so
        // it keeps failing.
        if (Fault.Times > 0 && --Fault.Times == 0) {
            Fault.Times = -1;
        }
        errno = Fault.Errno;
        return true;
    }
    return false;
}

bool Faulted(TCall Call, int Fd) {
    if (!GArmed.load(std::memory_order_relaxed)) {
        return false;
    }
    const auto Known = Plan().Paths.find(Fd);
    return Faulted(Call, Known == Plan().Paths.end() ? std::string_view() : Known->second);
}

void Opened(int Fd, const char* Path) {
    if (GArmed) {
        Plan().Paths[Fd] = Path;
    }
}

void Duplicated(int Fd, int Copy) {
    if (GArmed) {
        const auto Known = Plan().Paths.find(Fd);
        if (Known != Plan().Paths.end()) {
            Plan().Paths[Copy] = Known->second;
        }
    }
}

int Close(int Fd, int (*SystemClose)(int)) {
    // Asked before the erase below, which drops the path the match needs.
    const bool Fails = Faulted(TCall::Close, Fd);
    if (GArmed) {
        Plan().Paths.erase(Fd);
    }
    const int Result = SystemClose(Fd);
    return Fails ? -1 : Result;
}

} // namespace faults

} // namespace quorvin::sys
