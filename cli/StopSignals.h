#pragma once

// Ctrl+C for console programs: the first stop signal asks the run in progress (if any) to stop
// after the entry it is on, as the window's stop button does; a second one ends the process at
// once. The stop signals are SIGINT and SIGTERM on POSIX systems, and on Windows the console's
// Ctrl+C, Ctrl+Break and close events.
//
// One stop may come twice: `timeout -s INT` sends its signal to the program and to the program's
// process group, and so to the program twice. A second signal within kSameStopMs of the first is
// taken for the same stop and changes nothing; a third, or a second that comes later, is a user's
// second Ctrl+C.

#include <atomic>
#include <cstdint>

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

// How long after the first stop signal a second one is the same stop, in milliseconds.
inline constexpr std::int64_t kSameStopMs = 500;

// Whether a second stop signal, at AgainMs, is the first one's stop sent again: the two came no
// more than kSameStopMs apart (both times read from one monotonic clock). Either may have read
// its time first: handlers that run at the same time take their turns in any order.
constexpr bool IsSameStop(std::int64_t FirstMs, std::int64_t AgainMs) noexcept {
    return (AgainMs >= FirstMs ? AgainMs - FirstMs : FirstMs - AgainMs) <= kSameStopMs;
}

// What a stop signal asks for.
enum class TStopSignal {
    First,    // the run is asked to stop
    SameStop, // the first one's stop, sent again: nothing more
    EndNow,   // the user's second stop: the handler ends the process
};

// The stop signals of a process in the order their handlers take them: the first, at most one
// SameStop after it, and EndNow from then on. Safe in a signal handler, and in handlers on threads
// of their own that run at the same time.
class TStopSignalSequence {
public:
    // What the signal that came at NowMs, a monotonic clock's milliseconds, asks for.
    TStopSignal Take(std::int64_t NowMs) noexcept;

private:
    static constexpr std::int64_t kNone = INT64_MIN;
    // When the first signal came; the handler that sets it is the first.
    std::atomic<std::int64_t> FFirstMs = kNone;
    // The signals after the first.
    std::atomic<int> FLater = 0;
    static_assert(std::atomic<std::int64_t>::is_always_lock_free);
    static_assert(std::atomic<int>::is_always_lock_free);
};

// What every system's handler does with a stop signal that came at NowMs: the process's
// TStopSignalSequence says what it asks for, and the first one asks the run to stop. Safe in a
// signal handler.
TStopSignal TakeStopSignal(std::int64_t NowMs) noexcept;

} // namespace quorvin
