#include "cli/TConsoleStreams.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quorvin {

namespace {

// A standard stream the program was started without (`>&-`) is given /dev/null before anything is
// opened: otherwise the first file opened would take its number, and what is printed would go
// into the archive or a file written.
void KeepStandardStreams() {
    for (int Fd = STDIN_FILENO; Fd <= STDERR_FILENO; ++Fd) {
        if (fcntl(Fd, F_GETFD) < 0 && errno == EBADF) {
            // The lowest free number: Fd itself.
            open("/dev/null", Fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        }
    }
}

} // namespace

TConsoleStreams::TConsoleStreams() {
    KeepStandardStreams();
    FOutIsTerminal = isatty(STDOUT_FILENO) == 1;
    FErrShowsProgress = isatty(STDERR_FILENO) == 1;
}

TConsoleStreams::~TConsoleStreams() = default;

void TConsoleStreams::OutliveClosedReaders() noexcept {
    std::signal(SIGPIPE, SIG_IGN);
}

bool TConsoleStreams::ReaderHasGone(int Errno) noexcept {
    return Errno == EPIPE;
}

} // namespace quorvin
