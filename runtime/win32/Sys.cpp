// The Windows side of the system calls. Paths arrive as UTF-8 and go to the wide (UTF-16) calls;
// a descriptor is the C run-time's over the file's handle, in binary mode, so that nothing is
// ever translated on the way; every Win32 error becomes an errno value (win32/Win32Errors.h).

#include "runtime/Sys.h"

#include "runtime/SysFaults.h"
#include "runtime/win32/LongPaths.h"
#include "runtime/win32/WideText.h"
#include "runtime/win32/Win32Errors.h"

#include <algorithm>
#include <cerrno>
#include <io.h>
#include <memory>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace quorvin::sys {

using faults::Faulted;
using win32::FailFromLastError;

namespace {

// What one read or write asks for at most; the callers go on with the rest.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE HandleOf(int Fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(Fd));
}

// The UTF-16 name of Path as the system is to take it (win32/LongPaths.h); a path that is no
// UTF-8 is a name the system would refuse.
std::optional<std::wstring> WideName(const char* Path) {
    auto Name = win32::WideFromUtf8(Path);
    if (!Name) {
        errno = win32::ErrnoFromWin32(ERROR_INVALID_NAME);
        return Name;
    }
    return win32::LongPath(*Name);
}

struct TSearchClose {
    void operator()(HANDLE Search) const { FindClose(Search); }
};

bool IsFolder(const std::wstring& Name) {
    const DWORD Attributes = GetFileAttributesW(Name.c_str());
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What Stat and FStat tell of an open handle: its kind and, for a file, its size.
int Describe(HANDLE Handle, struct stat* Info) {
    *Info = {};
    SetLastError(NO_ERROR);
    switch (GetFileType(Handle)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_CHAR:
        Info->st_mode = S_IFCHR;
        return 0;
    case FILE_TYPE_PIPE:
        Info->st_mode = S_IFIFO;
        return 0;
    default:
        return GetLastError() == NO_ERROR ? 0 : FailFromLastError();
    }
    BY_HANDLE_FILE_INFORMATION Data;
    if (!GetFileInformationByHandle(Handle, &Data)) {
        return FailFromLastError();
    }
    Info->st_mode = (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? S_IFDIR : S_IFREG;
    Info->st_size = static_cast<off_t>(static_cast<std::uint64_t>(Data.nFileSizeHigh) << 32 |
                                       Data.nFileSizeLow);
    return 0;
}

// The open flag of a file marked for the system to remove when it is closed (OpenTemporary), as
// kTemporary marks one, without its hidden attribute.
constexpr int kRemovedUnlessNamed = 0x8000000;

// Marks the file Handle (open with DELETE access) for the system to remove when it is closed, or
// takes the mark away.
bool MarkForRemoval(HANDLE Handle, bool Remove) {
    FILE_DISPOSITION_INFO Disposition{};
    Disposition.DeleteFile = Remove ? TRUE : FALSE;
    return SetFileInformationByHandle(Handle, FileDispositionInfo, &Disposition,
                                      sizeof Disposition) != 0;
}

// Moves the file Handle (open with DELETE access) to Target, replacing what Target names unless
// told not to.
bool RenameByHandle(HANDLE Handle, const std::wstring& Target, bool Replace = true) {
    const std::size_t Bytes = sizeof(FILE_RENAME_INFO) + Target.size() * sizeof(wchar_t);
    std::vector<std::byte> Block(Bytes);
    auto* Info = reinterpret_cast<FILE_RENAME_INFO*>(Block.data());
    Info->ReplaceIfExists = Replace ? TRUE : FALSE;
    Info->RootDirectory = nullptr;
    Info->FileNameLength = static_cast<DWORD>(Target.size() * sizeof(wchar_t));
    std::copy(Target.begin(), Target.end(), Info->FileName);
    return SetFileInformationByHandle(Handle, FileRenameInfo, Info, static_cast<DWORD>(Bytes)) != 0;
}

// Calls Move until it succeeds or fails for another reason than a sharing violation, for at most
// kSharingPatience: a virus scanner or an indexer opens a new file for a moment as soon as it is
// written.
template <class TMove> int WaitOutSharing(TMove Move) {
    const auto GiveUp = std::chrono::steady_clock::now() + kSharingPatience;
    DWORD Pause = 1;
    for (;;) {
        const int Result = Move();
        if (Result == 0 || errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= GiveUp) {
            return Result;
        }
        Sleep(Pause);
        Pause = std::min<DWORD>(2 * Pause, 50);
    }
}

} // namespace

int Open(const char* Path, int Flags, mode_t) {
    if (Faulted(TCall::Open, Path)) {
        return -1;
    }
    const auto Name = WideName(Path);
    if (!Name) {
        return -1;
    }
    const bool Writing = (Flags & (O_WRONLY | O_RDWR)) != 0;
    const bool Appending = (Flags & O_APPEND) != 0;
    DWORD Access = GENERIC_READ;
    if (Appending) {
        Access = FILE_APPEND_DATA; // every write lands at the end, whoever else appends
    } else if ((Flags & O_RDWR) != 0) {
        Access = GENERIC_READ | GENERIC_WRITE;
    } else if (Writing) {
        Access = GENERIC_WRITE;
    }
    const DWORD Share = (Flags & kShareAll) != 0
                            ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                        : Appending                    ? FILE_SHARE_READ | FILE_SHARE_WRITE
                        : (Flags & kShareReaders) != 0 ? FILE_SHARE_READ
                                                       : 0;
    DWORD Disposition = (Flags & O_TRUNC) != 0 ? TRUNCATE_EXISTING : OPEN_EXISTING;
    if ((Flags & O_CREAT) != 0) {
        Disposition = (Flags & O_EXCL) != 0    ? CREATE_NEW
                      : (Flags & O_TRUNC) != 0 ? CREATE_ALWAYS
                                               : OPEN_ALWAYS;
    }
    const bool Removable = (Flags & (kTemporary | kRemovedUnlessNamed)) != 0;
    if (Removable) {
        Access |= DELETE;
    }
    // Backup semantics let a folder open for reading, to be told apart afterwards by FStat.
    const DWORD Attributes = !Writing                    ? FILE_FLAG_BACKUP_SEMANTICS
                             : (Flags & kTemporary) != 0 ? FILE_ATTRIBUTE_HIDDEN
                                                         : FILE_ATTRIBUTE_NORMAL;
    const HANDLE Handle =
        CreateFileW(Name->c_str(), Access, Share, nullptr, Disposition, Attributes, nullptr);
    if (Handle == INVALID_HANDLE_VALUE) {
        const DWORD Error = GetLastError();
        // A folder refuses to be written as access denied; it is named for what it is instead.
        errno = Writing && Error == ERROR_ACCESS_DENIED && IsFolder(*Name)
                    ? EISDIR
                    : win32::ErrnoFromWin32(Error);
        return -1;
    }
    if (Removable && !MarkForRemoval(Handle, true)) {
        // The file was made here (O_EXCL), and can be removed once nobody has it open.
        const int Error = win32::ErrnoFromWin32(GetLastError());
        CloseHandle(Handle);
        DeleteFileW(Name->c_str());
        errno = Error;
        return -1;
    }
    const int Fd =
        _open_osfhandle(reinterpret_cast<intptr_t>(Handle),
                        _O_BINARY | (Writing ? 0 : _O_RDONLY) | (Appending ? _O_APPEND : 0));
    if (Fd < 0) {
        CloseHandle(Handle);
        errno = EMFILE;
        return -1;
    }
    faults::Opened(Fd, Path);
    return Fd;
}

// Closing the descriptor closes its handle; a failing close has released both all the same.
int Close(int Fd) {
    return faults::Close(Fd, _close);
}

ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset) {
    if (Faulted(TCall::PRead, Fd)) {
        return -1;
    }
    OVERLAPPED At{};
    At.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(Offset));
    At.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(Offset) >> 32);
    DWORD Arrived = 0;
    if (!ReadFile(HandleOf(Fd), Buffer, static_cast<DWORD>(std::min(Count, kMaxTransfer)), &Arrived,
                  &At)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : FailFromLastError();
    }
    return static_cast<ssize_t>(Arrived);
}

ssize_t Write(int Fd, const void* Buffer, std::size_t Count) {
    if (Faulted(TCall::Write, Fd)) {
        return -1;
    }
    DWORD Written = 0;
    if (!WriteFile(HandleOf(Fd), Buffer, static_cast<DWORD>(std::min(Count, kMaxTransfer)),
                   &Written, nullptr)) {
        return FailFromLastError();
    }
    return static_cast<ssize_t>(Written);
}

ssize_t CopyFileRange(int, off_t*, int FdOut, std::size_t) {
    if (Faulted(TCall::CopyFileRange, FdOut)) {
        return -1;
    }
    errno = ENOSYS;
    return -1;
}

int Lock(int Fd) {
    if (Faulted(TCall::Lock, Fd)) {
        return -1;
    }
    return 0;
}

int LockShared(int Fd) {
    return Lock(Fd);
}

// Through a handle that asks for no access to the data, so that it follows links, opens folders,
// and is not refused by a file another program holds.
namespace {

// Describes the file Path names, with the open's Flags: the link's target or the link itself.
int DescribeNamed(const char* Path, DWORD Flags, struct stat* Info) {
    const auto Name = WideName(Path);
    if (!Name) {
        return -1;
    }
    const HANDLE Handle =
        CreateFileW(Name->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | Flags, nullptr);
    if (Handle == INVALID_HANDLE_VALUE) {
        return FailFromLastError();
    }
    const int Result = Describe(Handle, Info);
    const int Error = errno;
    CloseHandle(Handle);
    errno = Error;
    return Result;
}

} // namespace

int Stat(const char* Path, struct stat* Info) {
    return DescribeNamed(Path, 0, Info);
}

int LStat(const char* Path, struct stat* Info) {
    return DescribeNamed(Path, FILE_FLAG_OPEN_REPARSE_POINT, Info);
}

int FStat(int Fd, struct stat* Info) {
    return Describe(HandleOf(Fd), Info);
}

int MakeDir(const char* Path) {
    if (Faulted(TCall::MakeDir, Path)) {
        return -1;
    }
    const auto Name = WideName(Path);
    if (!Name) {
        return -1;
    }
    return CreateDirectoryW(Name->c_str(), nullptr) ? 0 : FailFromLastError();
}

// The system's own replacing move. A file another program holds open is not replaced: the move
// is refused (a sharing violation, EWOULDBLOCK). A virus scanner or an indexer opens a new file
// for a moment as soon as it is written, so a sharing violation is tried again for a while first,
// at growing intervals.
int Rename(const char* From, const char* To) {
    const auto Source = WideName(From);
    const auto Target = WideName(To);
    if (!Source || !Target) {
        return -1;
    }
    return WaitOutSharing([&] {
        return Faulted(TCall::Rename, To) ? -1
               : MoveFileExW(Source->c_str(), Target->c_str(), MOVEFILE_REPLACE_EXISTING)
                   ? 0
                   : FailFromLastError();
    });
}

namespace {

// Through the handle, which the file has been open by since it was made: nobody else can take it
// between its writing and its naming.
int MoveHeld(int Fd, const char* To, bool Replace) {
    const auto Target = WideName(To);
    if (!Target) {
        return -1;
    }
    const HANDLE Handle = HandleOf(Fd);
    FILE_BASIC_INFO Basic{};
    Basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(Handle, FileBasicInfo, &Basic, sizeof Basic) ||
        !MarkForRemoval(Handle, false)) {
        return FailFromLastError();
    }
    const int Result = WaitOutSharing([&] {
        return Faulted(TCall::Rename, To)                 ? -1
               : RenameByHandle(Handle, *Target, Replace) ? 0
                                                          : FailFromLastError();
    });
    if (Result != 0) {
        const int Error = errno;
        MarkForRemoval(Handle, true);
        errno = Error;
    }
    return Result;
}

} // namespace

int RenameHeld(int Fd, const char*, const char* To) {
    return MoveHeld(Fd, To, true);
}

int RenameHeldNoReplace(int Fd, const char*, const char* To) {
    return MoveHeld(Fd, To, false);
}

int Sync(int Fd) {
    if (Faulted(TCall::Sync, Fd)) {
        return -1;
    }
    return FlushFileBuffers(HandleOf(Fd)) ? 0 : FailFromLastError();
}

int SyncFolder(const char* Path) {
    return Faulted(TCall::Sync, Path) ? -1 : 0;
}

int SyncFileSystem(const char* Path) {
    if (Faulted(TCall::Sync, Path)) {
        return -1;
    }
    errno = ENOSYS;
    return -1;
}

int Unlink(const char* Path) {
    const auto Name = WideName(Path);
    if (!Name) {
        return -1;
    }
    return DeleteFileW(Name->c_str()) ? 0 : FailFromLastError();
}

int ReadFolder(const char* Path, const std::function<void(std::string_view)>& Each) {
    if (Faulted(TCall::ReadFolder, Path)) {
        return -1;
    }
    auto Pattern = WideName(Path);
    if (!Pattern) {
        return -1;
    }
    if (Pattern->empty() || Pattern->back() != L'\\') {
        *Pattern += L'\\';
    }
    *Pattern += L'*';
    WIN32_FIND_DATAW Data;
    const HANDLE First = FindFirstFileW(Pattern->c_str(), &Data);
    if (First == INVALID_HANDLE_VALUE) {
        // A folder with no names at all (the root of a drive may have neither "." nor "..").
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : FailFromLastError();
    }
    const std::unique_ptr<void, TSearchClose> Search(First);
    do {
        const std::string Name = win32::Utf8FromWide(Data.cFileName);
        if (Name != "." && Name != "..") {
            Each(Name);
        }
    } while (FindNextFileW(Search.get(), &Data));
    return GetLastError() == ERROR_NO_MORE_FILES ? 0 : FailFromLastError();
}

// Windows makes no unnamed files: the file is made under its name, where nobody else can open it,
// and the system removes it if the process ends before LinkTemporary.
int OpenTemporary(const char* Path) {
    if (Faulted(TCall::OpenTemporary, Path)) {
        return -1;
    }
    return Open(Path, O_WRONLY | O_CREAT | O_EXCL | kRemovedUnlessNamed, 0666);
}

int Duplicate(int Fd) {
    if (Faulted(TCall::Duplicate, Fd)) {
        return -1;
    }
    const int Copy = _dup(Fd);
    if (Copy >= 0) {
        faults::Duplicated(Fd, Copy);
    }
    return Copy;
}

int LinkTemporary(int Fd, const char* Path) {
    if (Faulted(TCall::Link, Path)) {
        return -1;
    }
    return MarkForRemoval(HandleOf(Fd), false) ? 0 : FailFromLastError();
}

// The attributes of the name itself: a symbolic link or a junction is a reparse point, whatever
// it points at.
int NameKind(const char* Path, TNameKind* Kind) {
    const auto Name = WideName(Path);
    if (!Name) {
        return -1;
    }
    const DWORD Attributes = GetFileAttributesW(Name->c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD Error = GetLastError();
        if (Error != ERROR_FILE_NOT_FOUND && Error != ERROR_PATH_NOT_FOUND) {
            return FailFromLastError();
        }
        *Kind = TNameKind::Missing;
        return 0;
    }
    *Kind = (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? TNameKind::Link
            : (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? TNameKind::Folder
                                                             : TNameKind::File;
    return 0;
}

int ReadLink(const char*, std::string*) {
    errno = ENOSYS;
    return -1;
}

int Identify(int Fd, TFileId* Id) {
    BY_HANDLE_FILE_INFORMATION Data;
    if (!GetFileInformationByHandle(HandleOf(Fd), &Data)) {
        return FailFromLastError();
    }
    *Id = {Data.dwVolumeSerialNumber,
           static_cast<std::uint64_t>(Data.nFileIndexHigh) << 32 | Data.nFileIndexLow};
    return 0;
}

int IsOwnTemporary(int, const char* Path, bool* Own) {
    const auto Name = WideName(Path);
    if (!Name) {
        return -1;
    }
    const DWORD Attributes = GetFileAttributesW(Name->c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) {
        return FailFromLastError();
    }
    *Own = (Attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    return 0;
}

namespace {

std::uint64_t Join(DWORD High, DWORD Low) {
    return static_cast<std::uint64_t>(High) << 32 | Low;
}

// A file time, from 1601 in 100 ns, as POSIX counts: from 1970 in ns, wrapping past 2262.
std::int64_t NsSince1970(const FILETIME& Time) {
    const std::uint64_t Ticks = Join(Time.dwHighDateTime, Time.dwLowDateTime);
    return static_cast<std::int64_t>((Ticks - 116'444'736'000'000'000u) * 100u);
}

} // namespace

int WrittenAt(const char* Path, std::int64_t* WrittenNs) {
    const auto Name = WideName(Path);
    if (!Name) {
        return -1;
    }
    WIN32_FILE_ATTRIBUTE_DATA Data;
    if (!GetFileAttributesExW(Name->c_str(), GetFileExInfoStandard, &Data)) {
        return FailFromLastError();
    }
    if ((Data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        errno = EINVAL;
        return -1;
    }
    *WrittenNs = NsSince1970(Data.ftLastWriteTime);
    return 0;
}

int StampFile(int Fd, TFileStamp* Stamp) {
    BY_HANDLE_FILE_INFORMATION Data;
    if (!GetFileInformationByHandle(HandleOf(Fd), &Data)) {
        return FailFromLastError();
    }
    *Stamp = {{Data.dwVolumeSerialNumber, Join(Data.nFileIndexHigh, Data.nFileIndexLow)},
              static_cast<std::int64_t>(Join(Data.nFileSizeHigh, Data.nFileSizeLow)),
              NsSince1970(Data.ftLastWriteTime)};
    return 0;
}

std::uint64_t PhysicalMemory() {
    MEMORYSTATUSEX Status{};
    Status.dwLength = sizeof Status;
    if (!GlobalMemoryStatusEx(&Status)) {
        return 0;
    }
    return Status.ullTotalPhys;
}

} // namespace quorvin::sys
