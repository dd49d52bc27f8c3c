#include "cli/StopSignals.h"

#include <thread>

namespace quorvin {

namespace {

std::atomic<bool> GSignalled = false;
std::atomic<TStoppable*> GTarget = nullptr;
// Handlers between reading the target and being done with it. On Windows a handler runs on a
// thread of its own, so a target is only let go once none is.
std::atomic<int> GHandlersInside = 0;
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<TStoppable*>::is_always_lock_free);

} // namespace

bool TakeStopSignal() noexcept {
    if (GSignalled.exchange(true)) {
        return false;
    }
    ++GHandlersInside;
    if (TStoppable* Target = GTarget.load()) {
        Target->RequestStop();
    }
    --GHandlersInside;
    return true;
}

void SetStopTarget(TStoppable* Target) {
    GTarget = Target;
    if (Target != nullptr && GSignalled) {
        Target->RequestStop();
    }
    // A signal handler on this thread has always finished by the time this runs again; only
    // another thread's can still be inside.
    while (Target == nullptr && GHandlersInside > 0) {
        std::this_thread::yield();
    }
}

const std::atomic<bool>& StopSignalled() {
    return GSignalled;
}

} // namespace quorvin
