// SIGINT and SIGTERM as stop signals.

#include "cli/StopSignals.h"

#include <csignal>

namespace quorvin {

namespace {

extern "C" void OnStopSignal(int Signal) {
    if (!TakeStopSignal()) {
        // Delivered once this handler returns, with the default action: the end of the process.
        std::signal(Signal, SIG_DFL);
        std::raise(Signal);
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

} // namespace quorvin
