// The console's Ctrl+C, Ctrl+Break and close events as stop signals. The system calls the handler
// on a thread of its own, while the run goes on.

#include "cli/StopSignals.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace quorvin {

namespace {

BOOL WINAPI OnConsoleEvent(DWORD Event) {
    if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT && Event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    // GetTickCount64 counts the milliseconds since the system started, as a monotonic clock. The
    // first stop's event, sent again, is answered as the first one was.
    if (TakeStopSignal(static_cast<std::int64_t>(GetTickCount64())) == TStopSignal::EndNow) {
        // The next handler, the system's own, ends the process at once.
        return FALSE;
    }
    if (Event == CTRL_CLOSE_EVENT) {
        // The process ends as soon as this returns: waiting here lets the run finish its entry
        // and its log, and end the process itself (the system allows a few seconds for that).
        Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

void CatchStopSignals() {
    // Ctrl+C reaches the handlers even when the parent had it ignored, as SIGINT does elsewhere.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

} // namespace quorvin
