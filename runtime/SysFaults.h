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

// The descriptor Copy has just been made from Fd: it is matched by Fd's path.
void Duplicated(int Fd, int Copy);

// Closes Fd with the system's own close, or fails the close on purpose where a fault says so:
// the descriptor is released either way, as it is by a real close that fails.
int Close(int Fd, int (*SystemClose)(int));

} // namespace quorvin::sys::faults
