#include "runtime/Sys.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorvin::sys {

namespace {

template <typename TCall> auto Retry(TCall Call) {
    decltype(Call()) Result;
    do {
        Result = Call();
    } while (Result == -1 && errno == EINTR);
    return Result;
}

} // namespace

int Open(const char* Path, int Flags, mode_t Mode) {
    return Retry([&] { return ::open(Path, Flags | O_CLOEXEC, Mode); });
}

// A close that fails with EINTR has still released the descriptor; retrying could close another.
int Close(int Fd) {
    return ::close(Fd);
}

ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset) {
    return Retry([&] { return ::pread(Fd, Buffer, Count, Offset); });
}

ssize_t Write(int Fd, const void* Buffer, std::size_t Count) {
    return Retry([&] { return ::write(Fd, Buffer, Count); });
}

ssize_t CopyFileRange(int FdIn, off_t* OffsetIn, int FdOut, std::size_t Count) {
    return Retry([&] { return ::copy_file_range(FdIn, OffsetIn, FdOut, nullptr, Count, 0); });
}

int Lock(int Fd) {
    return Retry([&] { return ::flock(Fd, LOCK_EX | LOCK_NB); });
}

int Truncate(int Fd) {
    return Retry([&] { return ::ftruncate(Fd, 0); });
}

int Stat(const char* Path, struct stat* Info) {
    return Retry([&] { return ::stat(Path, Info); });
}

int FStat(int Fd, struct stat* Info) {
    return Retry([&] { return ::fstat(Fd, Info); });
}

int MakeDir(const char* Path) {
    return Retry([&] { return ::mkdir(Path, 0777); });
}

} // namespace quorvin::sys
