#pragma once

// The faults made on purpose (see Sys.h), shared by each system's side of Sys.cpp: before a call,
// that side asks whether the call is to fail, and it tells which path each descriptor came from
// so that calls on the descriptor can be matched by path. Nothing here is a system call.

#include "runtime/Sys.h"

#include <string_view>

namespace quorvin::sys::faults {

// True when the call is to fail now; errno is then set to the fault's number.
bool Faulted(TCall Call, std::string_view Path);
bool Faulted(TCall Call, int Fd);

// The descriptor Fd has just been opened from Path.
void Opened(int Fd, const char* Path);

// The descriptor Fd is about to be closed.
void Closing(int Fd);

} // namespace quorvin::sys::faults
