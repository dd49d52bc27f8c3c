// SIGINT and SIGTERM as stop signals.

#include "cli/StopSignals.h"

#include "runtime/TOutputFile.h"

#include <csignal>
#include <ctime>
#include <unistd.h>

namespace quorvin {

namespace {

// The monotonic clock's milliseconds; clock_gettime may be called in a signal handler.
std::int64_t NowMs() noexcept {
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return std::int64_t{Now.tv_sec} * 1000 + Now.tv_nsec / 1'000'000;
}

extern "C" void OnStopSignal(int Signal) {
    if (TakeStopSignal(NowMs()) == TStopSignal::EndNow) {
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
