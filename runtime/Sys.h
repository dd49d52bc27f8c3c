#pragma once

// Every system call the run-time layer makes goes through here: interrupted calls are retried,
// and this is the one place to look at, or to make fail, what the layer asks of the system.
// The functions keep the system's own convention: -1 with errno set on failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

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
// Not a system call: whether the memory an entry passes through can be had.
bool CanAllocate();

// Faults made on purpose, for tests: a call of the given kind, on a path that contains PathPart
// (or on a descriptor opened from such a path), fails with Errno once Skip such calls have gone
// through. A failing close still releases its descriptor, as a real one does.
enum class TCall { Open, Close, PRead, Write, CopyFileRange, Lock, Truncate, MakeDir, Allocate };

struct TFault {
    TCall Call;
    int Errno;
    std::string PathPart = {};
    int Skip = 0;
};

// Arms the faults; an empty list disarms them.
void InjectFaults(std::vector<TFault> Faults);

} // namespace quorvin::sys
