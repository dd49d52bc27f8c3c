#pragma once

// Ctrl+C for console programs: the first SIGINT or SIGTERM asks the run in progress (if any) to
// stop after the entry it is on, as the window's stop button does; a second one ends the process
// at once.

#include <atomic>

namespace quorvin {

class TConsoleUnpacker;

// Installs the handler for both signals.
void CatchStopSignals();

// The run a stop signal goes to; nullptr for none.
void SetStopTarget(TConsoleUnpacker* Unpacker);

// Set once the first stop signal has come.
const std::atomic<bool>& StopSignalled();

} // namespace quorvin
