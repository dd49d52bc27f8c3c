#include "runtime/TOutputFile.h"

#include "runtime/FileSystem.h"
#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>

namespace quorvin {

namespace {

std::atomic<const char*> GInProgress = nullptr;
static_assert(std::atomic<const char*>::is_always_lock_free);

// Random temporary names tried for one file before its making is refused: a name is taken twice
// in a row only by a fault of the system's.
constexpr int kMaxAttempts = 100;

[[noreturn]] void ThrowCreateError(const std::string& Path, int Errno) {
    throw FileError(TFileAction::Create, Path, Errno);
}

// Gives a file a temporary name of Path's: Take puts it under the name it is given, and says
// false, with errno set, when it cannot.
template <class TTake> std::string ClaimTemporaryName(const std::string& Path, TTake Take) {
    for (int Attempt = 0; Attempt < kMaxAttempts; ++Attempt) {
        std::string Name = TemporaryNameFor(Path);
        if (Take(Name)) {
            return Name;
        }
        if (errno != EEXIST) {
            ThrowCreateError(Path, errno);
        }
    }
    ThrowCreateError(Path, EEXIST);
}

// Whether anything at all has the name Path.
bool NameIsTaken(const std::string& Path) {
    sys::TNameKind Kind = sys::TNameKind::Missing;
    if (sys::NameKind(Path.c_str(), &Kind) != 0) {
        ThrowCreateError(Path, errno);
    }
    return Kind != sys::TNameKind::Missing;
}

} // namespace

TNameTaken::TNameTaken(const std::string& Path)
    : TError(FileError(TFileAction::Create, Path, EEXIST)) {}

// The file is made first, as the system would be asked to make it under its name; what the name
// stands for is looked at after, and on Linux only once the file is to have the name.
TOutputFile::TOutputFile(std::string Path, TTakenName Taken, TFlush Flush)
    : FPath(std::move(Path)), FTaken(Taken), FFlush(Flush) {
    FHandle = TFileHandle(sys::OpenTemporary(FPath.c_str()));
    FUnnamed = static_cast<bool>(FHandle);
    if (FUnnamed) {
        return;
    }
    if (errno != EOPNOTSUPP && errno != EEXIST) {
        ThrowCreateError(FPath, errno);
    }
    if (FTaken == TTakenName::Keep) {
        if (errno == EEXIST || NameIsTaken(FPath)) {
            throw TNameTaken(FPath);
        }
    } else {
        RefuseHeldName();
    }
    OpenTemporary();
}

void TOutputFile::RefuseHeldName() {
    sys::TNameKind Kind = sys::TNameKind::Missing;
    if (sys::NameKind(FPath.c_str(), &Kind) != 0) {
        ThrowCreateError(FPath, errno);
    }
    if (Kind == sys::TNameKind::Folder) {
        ThrowCreateError(FPath, EISDIR);
    }
    if (Kind != sys::TNameKind::File) {
        return;
    }
    // Whoever holds the file keeps it: another program (a lock, or on Windows a file shared with
    // no one), or this process, when the file is the archive it reads. A file system that keeps
    // its locks on the server (NFS) grants an exclusive one only to a writer: the file is opened
    // to write where it may be, which changes nothing of it.
    const int Flags = sys::kNoFollow | sys::kNoWait;
    if (!sys::kCreateHolds) {
        FReplaced = TFileHandle(sys::Open(FPath.c_str(), O_WRONLY | Flags));
    }
    if (!FReplaced && errno != EWOULDBLOCK) {
        FReplaced = TFileHandle(sys::Open(FPath.c_str(), O_RDONLY | Flags));
    }
    if (!FReplaced && errno == EWOULDBLOCK) {
        ThrowCreateError(FPath, EWOULDBLOCK);
    }
    if (FReplaced) {
        sys::TFileId Id;
        if ((sys::Identify(FReplaced.Get(), &Id) == 0 && TFileStream::IsHeld(Id)) ||
            (sys::Lock(FReplaced.Get()) != 0 && errno == EWOULDBLOCK)) {
            ThrowCreateError(FPath, EWOULDBLOCK);
        }
    }
}

void TOutputFile::OpenTemporary() {
    FTemporary = ClaimTemporaryName(FPath, [this](const std::string& Name) {
        FHandle = CreateTemporary(Name);
        return static_cast<bool>(FHandle);
    });
    SetInProgress(true);
}

// An unnamed file whose name is taken gets a temporary name, to be renamed over the name.
void TOutputFile::LinkTemporary() {
    // Held while it has a name, as every temporary file is; nobody else can hold it yet.
    sys::Lock(FHandle.Get());
    FTemporary = ClaimTemporaryName(FPath, [this](const std::string& Name) {
        return sys::LinkTemporary(FHandle.Get(), Name.c_str()) == 0;
    });
    SetInProgress(true);
}

const char* TOutputFile::InProgress() noexcept {
    return GInProgress.load();
}

void TOutputFile::SetInProgress(bool Writing) noexcept {
    GInProgress = Writing ? FTemporary.c_str() : nullptr;
}

TOutputFile::~TOutputFile() {
    if (FCommitted) {
        return;
    }
    SetInProgress(false);
    // On Windows the system removes the file once it is closed; elsewhere it is removed while
    // still held, so that no cleaner can have taken the name for a file of its own meanwhile.
    if (sys::kCreateHolds) {
        FHandle.Close();
    }
    if (!FTemporary.empty()) {
        sys::Unlink(FTemporary.c_str());
    }
    FHandle.Close();
}

void TOutputFile::Write(const void* Data, std::size_t Count) {
    const auto* Bytes = static_cast<const std::byte*>(Data);
    while (Count > 0) {
        const ssize_t Written = sys::Write(FHandle.Get(), Bytes, Count);
        if (Written < 0) {
            ThrowWriteError(errno);
        }
        Bytes += Written;
        Count -= static_cast<std::size_t>(Written);
    }
}

void TOutputFile::Commit() {
    // What is renamed before it is closed is flushed first, whatever was asked (RenameIntoPlace).
    if (FFlush == TFlush::ToDisk || (!FUnnamed && !sys::kCreateHolds)) {
        FlushToDisk();
    }
    if (FUnnamed) {
        CommitUnnamed();
    } else {
        RenameIntoPlace();
    }
    FCommitted = true;
    if (FFlush == TFlush::ToDisk) {
        FlushFolder();
    }
}

// Before the file has its name: an error leaves the earlier file as it was.
void TOutputFile::FlushToDisk() {
    if (sys::Sync(FHandle.Get()) != 0) {
        ThrowWriteError(errno);
    }
}

// The file has its name already, and keeps it: an error says that the name may not outlast a
// power loss. A file system that cannot flush a folder's names (EINVAL) keeps them as it will.
void TOutputFile::FlushFolder() {
    if (sys::SyncFolder(FolderOf(FPath).c_str()) != 0 && errno != EINVAL) {
        ThrowWriteError(errno);
    }
}

void TOutputFile::CommitUnnamed() {
    if (sys::LinkTemporary(FHandle.Get(), FPath.c_str()) == 0) {
        CloseNamed();
        return;
    }
    if (errno != EEXIST) {
        ThrowCreateError(FPath, errno);
    }
    if (FTaken == TTakenName::Keep) {
        throw TNameTaken(FPath);
    }
    // A taken name is not linked over: unless what has it may not be replaced, the file gets a
    // temporary name, which is renamed over the name in one step.
    RefuseHeldName();
    LinkTemporary();
    RenameIntoPlace();
}

void TOutputFile::RenameIntoPlace() {
    // Complete from here on, under whichever name.
    SetInProgress(false);
    // Windows replaces no file that is open, this object's own hold on it included.
    if (sys::kCreateHolds) {
        FReplaced.Close();
    }
    if (FUnnamed || sys::kCreateHolds) {
        // Where a hold belongs to the open file rather than to one descriptor (Windows, and a
        // local file system, which is where files are made unnamed), a copy of the descriptor
        // holds the file through its renaming, while the close, and any error it reports, comes
        // before the earlier file is replaced.
        const TFileHandle Holder(sys::Duplicate(FHandle.Get()));
        if (!Holder) {
            ThrowCreateError(FPath, errno);
        }
        if (const int Error = FHandle.Close(); Error != 0) {
            ThrowWriteError(Error);
        }
        MoveHeld(Holder.Get());
        return;
    }
    // A file system that keeps its locks on the server (NFS) lets a lock go at the close of any
    // descriptor of the file: the file is renamed first, and closed after. Its bytes were flushed
    // to the disk before (Commit), while the earlier file stood: a close that fails after can have
    // lost none of them, and the name is never taken back from a file that replaced another.
    MoveHeld(FHandle.Get());
    FHandle.Close();
}

void TOutputFile::MoveHeld(int Fd) {
    if (FTaken == TTakenName::Replace) {
        if (sys::RenameHeld(Fd, FTemporary.c_str(), FPath.c_str()) != 0) {
            ThrowCreateError(FPath, errno);
        }
        FTemporary.clear();
        return;
    }
    int Moved = sys::RenameHeldNoReplace(Fd, FTemporary.c_str(), FPath.c_str());
    if (Moved != 0 && errno == EOPNOTSUPP) {
        // A file system that can neither rename nor link without replacing: a look just before.
        if (NameIsTaken(FPath)) {
            throw TNameTaken(FPath);
        }
        Moved = sys::RenameHeld(Fd, FTemporary.c_str(), FPath.c_str());
    }
    if (Moved != 0) {
        if (errno == EEXIST) {
            throw TNameTaken(FPath);
        }
        ThrowCreateError(FPath, errno);
    }
    FTemporary.clear();
}

// What a failed close lost is missing from the file: it does not stay under the name.
void TOutputFile::CloseNamed() {
    if (const int Error = FHandle.Close(); Error != 0) {
        sys::Unlink(FPath.c_str());
        ThrowWriteError(Error);
    }
}

void TOutputFile::ThrowWriteError(int Errno) const {
    throw FileError(TFileAction::Write, FPath, Errno);
}

} // namespace quorvin
