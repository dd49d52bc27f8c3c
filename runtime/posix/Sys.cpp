// The POSIX side of the system calls (Linux): each call goes to the system as it is, retried when
// a signal interrupts it.

#include "runtime/Sys.h"

#include "runtime/SysFaults.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorvin::sys {

using faults::Faulted;

namespace {

template <typename TSysCall> auto Retry(TSysCall Call) {
    decltype(Call()) Result;
    do {
        Result = Call();
    } while (Result == -1 && errno == EINTR);
    return Result;
}

} // namespace

int Open(const char* Path, int Flags, mode_t Mode) {
    if (Faulted(TCall::Open, Path)) {
        return -1;
    }
    const int Fd = Retry([&] { return ::open(Path, Flags | O_CLOEXEC, Mode); });
    if (Fd >= 0) {
        faults::Opened(Fd, Path);
    }
    return Fd;
}

// A close that fails with EINTR has still released the descriptor; retrying could close another.
int Close(int Fd) {
    return faults::Close(Fd, ::close);
}

ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset) {
    if (Faulted(TCall::PRead, Fd)) {
        return -1;
    }
    return Retry([&] { return ::pread(Fd, Buffer, Count, Offset); });
}

ssize_t Write(int Fd, const void* Buffer, std::size_t Count) {
    if (Faulted(TCall::Write, Fd)) {
        return -1;
    }
    return Retry([&] { return ::write(Fd, Buffer, Count); });
}

ssize_t CopyFileRange(int FdIn, off_t* OffsetIn, int FdOut, std::size_t Count) {
    if (Faulted(TCall::CopyFileRange, FdOut)) {
        return -1;
    }
    return Retry([&] { return ::copy_file_range(FdIn, OffsetIn, FdOut, nullptr, Count, 0); });
}

int Lock(int Fd) {
    if (Faulted(TCall::Lock, Fd)) {
        return -1;
    }
    return Retry([&] { return ::flock(Fd, LOCK_EX | LOCK_NB); });
}

int LockShared(int Fd) {
    if (Faulted(TCall::Lock, Fd)) {
        return -1;
    }
    return Retry([&] { return ::flock(Fd, LOCK_SH | LOCK_NB); });
}

int Stat(const char* Path, struct stat* Info) {
    return Retry([&] { return ::stat(Path, Info); });
}

int FStat(int Fd, struct stat* Info) {
    return Retry([&] { return ::fstat(Fd, Info); });
}

int MakeDir(const char* Path) {
    if (Faulted(TCall::MakeDir, Path)) {
        return -1;
    }
    return Retry([&] { return ::mkdir(Path, 0777); });
}

int Rename(const char* From, const char* To) {
    if (Faulted(TCall::Rename, To)) {
        return -1;
    }
    return Retry([&] { return ::rename(From, To); });
}

int Unlink(const char* Path) {
    return Retry([&] { return ::unlink(Path); });
}

int NameKind(const char* Path, TNameKind* Kind) {
    struct stat Info {};
    if (Retry([&] { return ::lstat(Path, &Info); }) != 0) {
        if (errno != ENOENT) {
            return -1;
        }
        *Kind = TNameKind::Missing;
        return 0;
    }
    *Kind = S_ISREG(Info.st_mode)   ? TNameKind::File
            : S_ISDIR(Info.st_mode) ? TNameKind::Folder
            : S_ISLNK(Info.st_mode) ? TNameKind::Link
                                    : TNameKind::Other;
    return 0;
}

int Identify(int Fd, TFileId* Id) {
    struct stat Info {};
    if (FStat(Fd, &Info) != 0) {
        return -1;
    }
    *Id = {static_cast<std::uint64_t>(Info.st_dev), static_cast<std::uint64_t>(Info.st_ino)};
    return 0;
}

} // namespace quorvin::sys
