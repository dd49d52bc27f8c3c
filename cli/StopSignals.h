#pragma once

// Ctrl+C for console programs: the first stop signal asks the run in progress (if any) to stop
// after the entry it is on, as the window's stop button does; a second one ends the process at
// once. The stop signals are SIGINT and SIGTERM on POSIX systems, and on Windows the console's
// Ctrl+C, Ctrl+Break and close events.

#include <atomic>

namespace quorvin {

// What a stop signal asks to stop: a run of the unpacker, a pack.
class TStoppable {
public:
    // Safe to call from a signal handler, and from another thread.
    virtual void RequestStop() noexcept = 0;

protected:
    ~TStoppable() = default;
};

// Installs the handler of the stop signals (posix/StopSignals.cpp, win32/StopSignals.cpp).
void CatchStopSignals();

// The run a stop signal goes to; nullptr for none.
void SetStopTarget(TStoppable* Target);

// Makes a run the target of stop signals for as long as this object lives: no signal, nor the
// Windows handler's own thread, is left pointing at a run that is gone.
class TStopTarget {
public:
    explicit TStopTarget(TStoppable& Target) { SetStopTarget(&Target); }
    TStopTarget(const TStopTarget&) = delete;
    TStopTarget& operator=(const TStopTarget&) = delete;
    ~TStopTarget() { SetStopTarget(nullptr); }
};

// Set once the first stop signal has come.
const std::atomic<bool>& StopSignalled();

// What every system's handler does with a stop signal: true for the first one, which has asked
// the run to stop; false for any later one, after which the handler ends the process. Safe in a
// signal handler.
bool TakeStopSignal() noexcept;

} // namespace quorvin
