#pragma once

// Every system call the run-time layer makes goes through here: interrupted calls are retried,
// and this is the one place to look at, or to make fail, what the layer asks of the system.
// The functions keep the system's own convention: -1 with errno set on failure.
//
// Each system has its side: posix/Sys.cpp, and win32/Sys.cpp, where paths are UTF-8, descriptors
// are the C run-time's over the system's handles, and system errors are mapped to errno values.

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace quorvin::sys {

// The open flag that keeps an open from waiting, for a named pipe in a file's place, say. Windows
// needs none: an open there never waits for a pipe's other end.
#ifdef _WIN32
inline constexpr int kNoWait = 0;
#else
inline constexpr int kNoWait = O_NONBLOCK;
#endif

// On Windows a file opened to read or to write is shared with no one while it is open (another
// open of it fails with EWOULDBLOCK), and one opened to append (O_APPEND) with readers and other
// appenders only. A folder opens to read, as on POSIX systems.
int Open(const char* Path, int Flags, mode_t Mode = 0);
int Close(int Fd);
ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset);
ssize_t Write(int Fd, const void* Buffer, std::size_t Count);
// Always refused on Windows (ENOSYS): the bytes go through the caller's buffer there.
ssize_t CopyFileRange(int FdIn, off_t* OffsetIn, int FdOut, std::size_t Count);
// An exclusive advisory lock, refused at once (EWOULDBLOCK) when another holds one. On Windows a
// file is opened for no one else to share, so there is nothing left to lock: it always succeeds.
int Lock(int Fd);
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
