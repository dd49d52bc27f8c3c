// The POSIX side of the system calls (Linux): each call goes to the system as it is, retried when
// a signal interrupts it.

#include "runtime/Sys.h"

#include "runtime/SysFaults.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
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

int LStat(const char* Path, struct stat* Info) {
    return Retry([&] { return ::lstat(Path, Info); });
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

int ReadFolder(const char* Path, const std::function<void(std::string_view)>& Each) {
    if (Faulted(TCall::ReadFolder, Path)) {
        return -1;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> Folder(::opendir(Path), ::closedir);
    if (!Folder) {
        return -1;
    }
    // The end of the folder and a failure look alike but for errno.
    for (errno = 0; const dirent* Item = ::readdir(Folder.get()); errno = 0) {
        const std::string_view Name = Item->d_name;
        if (Name != "." && Name != "..") {
            Each(Name);
        }
    }
    return errno == 0 ? 0 : -1;
}

int OpenTemporary(const char* Path) {
    if (Faulted(TCall::OpenTemporary, Path) || Faulted(TCall::Open, Path)) {
        return -1;
    }
    // Without /proc (a bare container, say) such a file could never be given its name.
    static const bool GCanLink = ::access("/proc/self/fd", F_OK) == 0;
    if (!GCanLink) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const char* Slash = std::strrchr(Path, '/');
    const std::string Folder = Slash == nullptr ? std::string(".")
                               : Slash == Path  ? std::string("/")
                                                : std::string(Path, Slash);
    const int Fd =
        Retry([&] { return ::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); });
    if (Fd < 0) {
        // A system older than unnamed files takes the flag for a folder opened to write.
        if (errno == EISDIR || errno == EINVAL) {
            errno = EOPNOTSUPP;
        }
        return -1;
    }
    faults::Opened(Fd, Path);
    return Fd;
}

int Duplicate(int Fd) {
    if (Faulted(TCall::Duplicate, Fd)) {
        return -1;
    }
    const int Copy = ::fcntl(Fd, F_DUPFD_CLOEXEC, 0);
    if (Copy >= 0) {
        faults::Duplicated(Fd, Copy);
    }
    return Copy;
}

// The descriptor itself is linked where the system lets a user link a file it opened (Linux 6.10
// and later); elsewhere, where that takes a privilege users lack, its name under /proc is.
int LinkTemporary(int Fd, const char* Path) {
    if (Faulted(TCall::Link, Path)) {
        return -1;
    }
    static std::atomic<bool> GLinksDescriptors = true;
    if (GLinksDescriptors.load(std::memory_order_relaxed)) {
        const int Result = Retry([&] { return ::linkat(Fd, "", AT_FDCWD, Path, AT_EMPTY_PATH); });
        if (Result == 0 || (errno != ENOENT && errno != EPERM)) {
            return Result;
        }
        // The folder may be gone as well: the way through /proc tells.
    }
    char Source[32];
    std::snprintf(Source, sizeof Source, "/proc/self/fd/%d", Fd);
    const int Result =
        Retry([&] { return ::linkat(AT_FDCWD, Source, AT_FDCWD, Path, AT_SYMLINK_FOLLOW); });
    if (Result == 0) {
        GLinksDescriptors = false;
    }
    return Result;
}

int RenameHeld(int, const char* From, const char* To) {
    return Rename(From, To);
}

int RenameHeldNoReplace(int, const char* From, const char* To) {
    const int Renamed = Faulted(TCall::Rename, To) ? -1 : Retry([&] {
        return ::renameat2(AT_FDCWD, From, AT_FDCWD, To, RENAME_NOREPLACE);
    });
    if (Renamed == 0 || (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)) {
        return Renamed;
    }
    if (Faulted(TCall::Link, To) || Retry([&] { return ::link(From, To); }) != 0) {
        if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
            errno = EOPNOTSUPP;
        }
        return -1;
    }
    // The file has both names now; a temporary one left behind is the next run's to remove.
    Unlink(From);
    return 0;
}

int Sync(int Fd) {
    if (Faulted(TCall::Sync, Fd)) {
        return -1;
    }
    return Retry([&] { return ::fsync(Fd); });
}

namespace {

// Path's folder open to read, for one of its calls: -1 where it cannot be.
template <class TCallOnFolder> int OnFolder(const char* Path, TCallOnFolder Call) {
    if (Faulted(TCall::Sync, Path)) {
        return -1;
    }
    const int Fd = Retry([&] { return ::open(Path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (Fd < 0) {
        return -1;
    }
    const int Result = Retry([&] { return Call(Fd); });
    const int Error = errno;
    ::close(Fd);
    errno = Error;
    return Result;
}

} // namespace

int SyncFolder(const char* Path) {
    return OnFolder(Path, ::fsync);
}

int SyncFileSystem(const char* Path) {
    return OnFolder(Path, ::syncfs);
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

int ReadLink(const char* Path, std::string* Target) {
    // The system cuts a target longer than the buffer short without saying so: a buffer filled to
    // its end is tried again twice as long.
    std::string Text(256, '\0');
    for (;;) {
        const ssize_t Length = Retry([&] { return ::readlink(Path, Text.data(), Text.size()); });
        if (Length < 0) {
            return -1;
        }
        if (static_cast<std::size_t>(Length) < Text.size()) {
            Text.resize(static_cast<std::size_t>(Length));
            *Target = std::move(Text);
            return 0;
        }
        Text.resize(Text.size() * 2);
    }
}

int Identify(int Fd, TFileId* Id) {
    struct stat Info {};
    if (FStat(Fd, &Info) != 0) {
        return -1;
    }
    *Id = {static_cast<std::uint64_t>(Info.st_dev), static_cast<std::uint64_t>(Info.st_ino)};
    return 0;
}

int IsOwnTemporary(int Fd, const char*, bool* Own) {
    struct stat Info {};
    if (FStat(Fd, &Info) != 0) {
        return -1;
    }
    *Own = Info.st_uid == ::geteuid();
    return 0;
}

int WrittenAt(const char* Path, std::int64_t* WrittenNs) {
    struct stat Info {};
    if (LStat(Path, &Info) != 0) {
        return -1;
    }
    if (!S_ISREG(Info.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    *WrittenNs = std::int64_t{Info.st_mtim.tv_sec} * 1'000'000'000 + Info.st_mtim.tv_nsec;
    return 0;
}

int StampFile(int Fd, TFileStamp* Stamp) {
    struct stat Info {};
    if (FStat(Fd, &Info) != 0) {
        return -1;
    }
    *Stamp = {{static_cast<std::uint64_t>(Info.st_dev), static_cast<std::uint64_t>(Info.st_ino)},
              Info.st_size,
              std::int64_t{Info.st_mtim.tv_sec} * 1'000'000'000 + Info.st_mtim.tv_nsec};
    return 0;
}

std::uint64_t PhysicalMemory() {
    const long Pages = ::sysconf(_SC_PHYS_PAGES);
    const long PageSize = ::sysconf(_SC_PAGESIZE);
    if (Pages <= 0 || PageSize <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(Pages) * static_cast<std::uint64_t>(PageSize);
}

} // namespace quorvin::sys
