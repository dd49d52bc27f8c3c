#include "cli/StopSignals.h"

#include "cli/TConsoleUnpacker.h"

namespace quorvin {

namespace {

std::atomic<bool> GSignalled = false;
std::atomic<TConsoleUnpacker*> GTarget = nullptr;
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<TConsoleUnpacker*>::is_always_lock_free);

} // namespace

bool TakeStopSignal() noexcept {
    if (GSignalled.exchange(true)) {
        return false;
    }
    if (TConsoleUnpacker* Target = GTarget.load()) {
        Target->RequestStop();
    }
    return true;
}

void SetStopTarget(TConsoleUnpacker* Unpacker) {
    GTarget = Unpacker;
    if (Unpacker != nullptr && GSignalled) {
        Unpacker->RequestStop();
    }
}

const std::atomic<bool>& StopSignalled() {
    return GSignalled;
}

} // namespace quorvin
