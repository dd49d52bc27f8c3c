#include "cli/StopSignals.h"

#include "cli/TConsoleUnpacker.h"

#include <csignal>

namespace quorvin {

namespace {

std::atomic<bool> GSignalled = false;
std::atomic<TConsoleUnpacker*> GTarget = nullptr;
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<TConsoleUnpacker*>::is_always_lock_free);

extern "C" void OnStopSignal(int Signal) {
    if (GSignalled.exchange(true)) {
        // Delivered once this handler returns, with the default action: the end of the process.
        std::signal(Signal, SIG_DFL);
        std::raise(Signal);
        return;
    }
    if (TConsoleUnpacker* Target = GTarget.load()) {
        Target->RequestStop();
    }
}

} // namespace

void CatchStopSignals() {
    struct sigaction Action {};
    Action.sa_handler = OnStopSignal;
    Action.sa_flags = SA_RESTART;
    sigemptyset(&Action.sa_mask);
    sigaction(SIGINT, &Action, nullptr);
    sigaction(SIGTERM, &Action, nullptr);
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
