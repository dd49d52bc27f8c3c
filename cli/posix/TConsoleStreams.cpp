#include "cli/TConsoleStreams.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace quorvin {

TConsoleStreams::TConsoleStreams()
    : FOutIsTerminal(isatty(STDOUT_FILENO) == 1), FErrShowsProgress(isatty(STDERR_FILENO) == 1) {}

TConsoleStreams::~TConsoleStreams() = default;

void TConsoleStreams::OutliveClosedReaders() noexcept {
    std::signal(SIGPIPE, SIG_IGN);
}

bool TConsoleStreams::ReaderHasGone(int Errno) noexcept {
    return Errno == EPIPE;
}

} // namespace quorvin
