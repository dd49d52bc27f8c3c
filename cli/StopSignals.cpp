#include "cli/StopSignals.h"

#include <thread>

namespace quorvin {

namespace {

std::atomic<bool> GSignalled = false;
TStopSignalSequence GSignals;
std::atomic<TStoppable*> GTarget = nullptr;
// Handlers between reading the target and being done with it. On Windows a handler runs on a
// thread of its own, so a target is only let go once none is.
std::atomic<int> GHandlersInside = 0;
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<TStoppable*>::is_always_lock_free);

} // namespace

TStopSignal TStopSignalSequence::Take(std::int64_t NowMs) noexcept {
    // The time of the first signal is known to every later one, however close their handlers run.
    std::int64_t FirstMs = kNone;
    if (FFirstMs.compare_exchange_strong(FirstMs, NowMs)) {
        return TStopSignal::First;
    }
    return FLater.fetch_add(1) == 0 && IsSameStop(FirstMs, NowMs) ? TStopSignal::SameStop
                                                                  : TStopSignal::EndNow;
}

TStopSignal TakeStopSignal(std::int64_t NowMs) noexcept {
    const TStopSignal Signal = GSignals.Take(NowMs);
    if (Signal != TStopSignal::First) {
        return Signal;
    }
    GSignalled = true;
    ++GHandlersInside;
    if (TStoppable* Target = GTarget.load()) {
        Target->RequestStop();
    }
    --GHandlersInside;
    return Signal;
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
