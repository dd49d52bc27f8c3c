#pragma once

// Every system call the run-time layer makes goes through here: interrupted calls are retried,
// and this is the one place to look at (or to make fail) what the layer asks of the system.
// The functions keep the system's own convention: -1 with errno set on failure.

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

namespace quorvin::sys {

int Open(const char* Path, int Flags, mode_t Mode = 0);
int Close(int Fd);
ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset);
ssize_t Write(int Fd, const void* Buffer, std::size_t Count);
ssize_t CopyFileRange(int FdIn, off_t* OffsetIn, int FdOut, std::size_t Count);
int Lock(int Fd); // an exclusive advisory lock, refused at once when another holds one
int Truncate(int Fd);
int Stat(const char* Path, struct stat* Info);
int FStat(int Fd, struct stat* Info);
int MakeDir(const char* Path);

} // namespace quorvin::sys
