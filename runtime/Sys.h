#pragma once

// Every system call the run-time layer makes goes through here: interrupted calls are retried,
// and this is the one place to look at, or to make fail, what the layer asks of the system.
// The functions keep the system's own convention: -1 with errno set on failure.
//
// Each system has its side: posix/Sys.cpp, and win32/Sys.cpp, where paths are UTF-8, descriptors
// are the C run-time's over the system's handles, and system errors are mapped to errno values.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace quorvin::sys {

// Offsets and sizes of files of 2 GiB and more pass through these calls whole on every build,
// the 32-bit Windows one too (it is built with _FILE_OFFSET_BITS=64, without which both types are
// 32-bit there).
static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");
static_assert(sizeof(static_cast<struct stat*>(nullptr)->st_size) == 8,
              "file sizes must be 64-bit");

// The open flag that keeps an open from waiting, for a named pipe in a file's place, say. Windows
// needs none: an open there never waits for a pipe's other end.
#ifdef _WIN32
inline constexpr int kNoWait = 0;
#else
inline constexpr int kNoWait = O_NONBLOCK;
#endif

// The open flag that refuses (ELOOP) to follow a symbolic link in the last part of a name. On
// Windows, where making a link takes rights that users rarely have, names are opened as they are;
// NameKind still tells a link apart there.
#ifdef _WIN32
inline constexpr int kNoFollow = 0;
#else
inline constexpr int kNoFollow = O_NOFOLLOW;
#endif

// The open flag of a look that shares the file with everyone else: on Windows, where an open
// otherwise shares a file read or written with no one, it fails (EWOULDBLOCK) only while another
// holds the file shared with no one. Other systems share every open.
#ifdef _WIN32
inline constexpr int kShareAll = 0x1000000;
#else
inline constexpr int kShareAll = 0;
#endif

// What a name stands for, its last part taken as it is: a link is a link, whatever it points at.
enum class TNameKind { Missing, File, Folder, Link, Other };

// Which file an open descriptor is, whatever name or link reached it.
struct TFileId {
    std::uint64_t Device = 0;
    std::uint64_t Index = 0;
    bool operator==(const TFileId&) const = default;
};

// What tells one version of a file from another: which file it is, how long, and when it was last
// written, to the nanosecond where the file system keeps it so finely (Windows keeps 100 ns).
struct TFileStamp {
    TFileId Id;
    std::int64_t Size = 0;
    std::int64_t WrittenNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

// An open flag for a file opened to read that other programs may read at the same time (and on
// POSIX systems a shared lock, LockShared, says the same). Only Windows reads it.
#ifdef _WIN32
inline constexpr int kShareReaders = 0x2000000;
#else
inline constexpr int kShareReaders = 0;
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
// A shared advisory lock: held by any number of readers at once, refused at once (EWOULDBLOCK)
// while another holds an exclusive one. Always succeeds on Windows, as Lock does. Faults made on
// purpose for Lock apply to it as well.
int LockShared(int Fd);
int Stat(const char* Path, struct stat* Info);
// Stat of the name itself: a link is described as the link it is, not as what it points at.
int LStat(const char* Path, struct stat* Info);
int FStat(int Fd, struct stat* Info);
int MakeDir(const char* Path);
// Puts the file From under the name To, in one step, replacing whatever file or link To names.
// On Windows a sharing violation (another program, a virus scanner say, has either file open for
// a moment) is tried again for a short while (kSharingPatience) before the move is refused.
int Rename(const char* From, const char* To);
int Unlink(const char* Path);
// Hands each name in the folder Path to Each, in the system's order, "." and ".." left out.
int ReadFolder(const char* Path, const std::function<void(std::string_view)>& Each);

// A file open for writing that is to have the name Path, where nothing of it is left if the
// process ends before LinkTemporary gives it that name, by whatever means. On Linux it is an
// unnamed file in the folder of Path (refused with EOPNOTSUPP where the file system makes none).
// On Windows it is made under Path at once, shared with no one and marked for the system to
// remove when it is closed: a name that is taken is refused here already (EEXIST).
int OpenTemporary(const char* Path);
// Gives the file Fd from OpenTemporary the name Path. A name that is taken is not replaced:
// EEXIST. On Linux Path may be another name than the one OpenTemporary was given; on Windows it
// must be that name, and the file loses its mark for removal.
int LinkTemporary(int Fd, const char* Path);

// A second descriptor of the same open file: it keeps the file open, and its lock held, after Fd
// is closed.
int Duplicate(int Fd);

// The open flag of a temporary file (runtime/TemporaryFiles.h): on Windows it is made hidden, and
// marked for the system to remove when it is closed until RenameHeld gives it its name. Other
// systems need none.
#ifdef _WIN32
inline constexpr int kTemporary = 0x4000000;
#else
inline constexpr int kTemporary = 0;
#endif

// Puts the temporary file Fd, open under the name From, under the name To in one step, replacing
// whatever file or link To names, while Fd stays open and the file held. On Windows it is renamed
// through its handle and loses the hidden attribute and the mark for removal (it gets the mark
// back if the move is refused); a sharing violation is tried again as Rename tries it.
int RenameHeld(int Fd, const char* From, const char* To);

// RenameHeld that replaces nothing: EEXIST where To is taken, by whatever took it up to the moment
// of the move. On Linux renameat2 with RENAME_NOREPLACE; where the file system lacks it, a hard
// link under To (made only where the name is free, in one step, on NFS too) and the removal of
// From; EOPNOTSUPP where it has neither (FAT, say). On Windows the rename through the handle, told
// to replace nothing.
int RenameHeldNoReplace(int Fd, const char* From, const char* To);

// Writes what the system holds of the file Fd to its disk, and waits until it is there (fsync; on
// Windows FlushFileBuffers).
int Sync(int Fd);
// The same for the folder Path's names: a file given its name there keeps it after a power loss.
// Windows needs nothing of it (its file systems keep names in a journal of their own): 0 there.
int SyncFolder(const char* Path);
// Writes what the system holds of every file of the file system that the folder Path is on, and
// waits until it is there (syncfs). ENOSYS on Windows, which has no such call for a user.
int SyncFileSystem(const char* Path);

// True where a new file is held for no one else to open from the moment it is made (Windows, a
// file shared with no one); elsewhere a writer makes it its own with Lock once it has made it.
#ifdef _WIN32
inline constexpr bool kCreateHolds = true;
#else
inline constexpr bool kCreateHolds = false;
#endif

// How long a sharing violation of Rename is tried again on Windows.
inline constexpr std::chrono::milliseconds kSharingPatience{2000};
// What Path names (Missing when nothing does); -1 only when the system cannot tell.
int NameKind(const char* Path, TNameKind* Kind);
// Where the symbolic link Path points, as the link says it: a name, relative to the link's folder
// unless it is absolute. Always refused on Windows (ENOSYS): a link there is taken as it stands.
int ReadLink(const char* Path, std::string* Target);
int Identify(int Fd, TFileId* Id);
// Whether the file Fd, open under the name Path, may be a temporary file of this user's runs: on
// POSIX systems, one that the user who runs the program owns; on Windows, where Fd may be -1 and
// the name is looked at, one marked hidden, as each is made. -1 where the system cannot tell.
int IsOwnTemporary(int Fd, const char* Path, bool* Own);
int StampFile(int Fd, TFileStamp* Stamp);
// When the plain file named Path was last written, as StampFile's WrittenNs, by one look at the
// name (a link is not followed); -1 where no plain file has the name (EINVAL for a folder, a link
// or anything else) or the system cannot tell.
int WrittenAt(const char* Path, std::int64_t* WrittenNs);
// Not a system call: whether the memory an entry passes through can be had.
bool CanAllocate();
// The bytes of memory the machine has, 0 where the system does not say.
std::uint64_t PhysicalMemory();

// Faults made on purpose, for tests: a call of the given kind, on a path that contains PathPart
// (or on a descriptor opened from such a path), fails with Errno once Skip such calls have gone
// through, Times calls in a row (0: every call from then on). Faults made for Open apply to
// OpenTemporary as well, those for Rename to RenameHeld and RenameHeldNoReplace (where they stand
// for renameat2; its link is a Link), those for Sync to SyncFolder and SyncFileSystem; a descriptor
// from Duplicate is matched by the path of the one it copies. A failing close still releases its
// descriptor, as a real one does. With Errno 0 the call does not fail but is held back by Delay
// first, as on a slow disk, and then Meanwhile runs, as another program might act at that very
// moment. OpenTemporary and LinkTemporary match the name the file is to have, and a descriptor from
// OpenTemporary is matched by that name as well.
enum class TCall {
    Open,
    Close,
    PRead,
    Write,
    CopyFileRange,
    Lock,
    MakeDir,
    Rename,
    ReadFolder,
    OpenTemporary,
    Duplicate,
    Link,
    Allocate,
    Sync,
};

struct TFault {
    TCall Call;
    int Errno;
    std::string PathPart = {};
    int Skip = 0;
    std::chrono::milliseconds Delay = {};
    int Times = 0;
    std::function<void()> Meanwhile = {};
};

// Arms the faults; an empty list disarms them.
void InjectFaults(std::vector<TFault> Faults);

} // namespace quorvin::sys
