// SIGINT and SIGTERM as stop signals.

#include "cli/StopSignals.h"

#include "runtime/TOutputFile.h"

#include <csignal>
#include <unistd.h>

namespace quorvin {

namespace {

extern "C" void OnStopSignal(int Signal) {
    if (!TakeStopSignal()) {
        // The file being written would stay partial: it goes first.
        if (const char* Partial = TOutputFile::InProgress()) {
            unlink(Partial);
        }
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
