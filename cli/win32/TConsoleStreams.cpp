#include "cli/TConsoleStreams.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace quorvin {

namespace {

HANDLE HandleOf(std::FILE* Stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(Stream)));
}

// A console, as opposed to a file, a pipe or the NUL device (which _isatty takes for a terminal).
bool IsConsole(std::FILE* Stream) {
    DWORD Mode = 0;
    return GetConsoleMode(HandleOf(Stream), &Mode) != 0;
}

} // namespace

TConsoleStreams::TConsoleStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    FOutIsTerminal = IsConsole(stdout);
    const HANDLE Err = HandleOf(stderr);
    DWORD Mode = 0;
    if (GetConsoleMode(Err, &Mode)) {
        if ((Mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
            FErrShowsProgress = true;
        } else if (SetConsoleMode(Err, Mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
            FSavedErrMode = Mode;
            FErrModeChanged = true;
            FErrShowsProgress = true;
        }
    }
    // Paths and messages are UTF-8.
    if (FOutIsTerminal || IsConsole(stderr)) {
        FSavedCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
}

// Windows has no signal for it: a write into a pipe that no one reads any more simply fails.
void TConsoleStreams::OutliveClosedReaders() noexcept {}

// The C run-time names a pipe whose reader has gone EPIPE or, depending on how it went, EINVAL:
// the system's own error tells.
bool TConsoleStreams::ReaderHasGone(int Errno) noexcept {
    const DWORD Error = GetLastError();
    return Errno == EPIPE || Error == ERROR_BROKEN_PIPE || Error == ERROR_NO_DATA ||
           Error == ERROR_PIPE_NOT_CONNECTED;
}

TConsoleStreams::~TConsoleStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (FErrModeChanged) {
        SetConsoleMode(HandleOf(stderr), FSavedErrMode);
    }
    if (FSavedCodePage != 0) {
        SetConsoleOutputCP(FSavedCodePage);
    }
}

} // namespace quorvin
