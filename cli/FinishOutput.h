#pragma once

// The last word of a command-line program that printed what it was asked for (a help text, a
// version, a list): its status, unless what went to standard output did not arrive.

#include "cli/UnpackCommand.h"

namespace quorvin {

// Status, once standard output is flushed; when that fails (a full disk, a closed pipe), says so
// as "PROGRAM: cannot write the output: REASON" and returns kFailed.
int FinishOutput(const char* Program, TExitStatus Status);

} // namespace quorvin
