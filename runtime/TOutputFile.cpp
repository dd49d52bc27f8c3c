#include "runtime/TOutputFile.h"

#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TFolderTemporaries.h"
#include "runtime/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>

namespace quorvin {

namespace {

std::atomic<const char*> GInProgress = nullptr;
static_assert(std::atomic<const char*>::is_always_lock_free);

// Temporary names tried for one file; each is taken only while another writer holds it.
constexpr int kMaxAttempts = 1000;
// How often one temporary name is freed of a file left behind before the next one is tried: a
// writer that makes it again at once is a live one.
constexpr int kMaxRemovals = 3;

[[noreturn]] void ThrowCreateError(const std::string& Path, int Errno) {
    throw FileError(TFileAction::Create, Path, Errno);
}

// Gives a file one of Path's temporary names: Take puts it under the name it is given, and says
// false, with errno set, when it cannot. A name that is taken is freed of a file left behind and
// tried again (a writer that makes it again at once is a live one), else the next name is tried.
template <class TTake> std::string ClaimTemporaryName(const std::string& Path, TTake Take) {
    for (int Attempt = 1, Removals = 0; Attempt <= kMaxAttempts; ++Attempt) {
        std::string Name = TemporaryName(Path, Attempt);
        if (Take(Name)) {
            return Name;
        }
        const int Error = errno;
        if (Error != EEXIST) {
            ThrowCreateError(Path, Error);
        }
        if (Removals < kMaxRemovals && RemoveStaleTemporary(Name)) {
            ++Removals;
            --Attempt; // the same name again
        } else {
            Removals = 0;
        }
    }
    ThrowCreateError(Path, EEXIST);
}

} // namespace

TOutputFile::TOutputFile(std::string Path) : TOutputFile(std::move(Path), nullptr) {}

TOutputFile::TOutputFile(std::string Path, const TFolderTemporaries& Found)
    : TOutputFile(std::move(Path), &Found) {}

// The file is made first, as the system would be asked to make it under its name; what the name
// stands for is looked at after, and for an unnamed file only once it is to have the name.
TOutputFile::TOutputFile(std::string Path, const TFolderTemporaries* Found)
    : FPath(std::move(Path)) {
    FHandle = TFileHandle(sys::OpenTemporary(FPath.c_str()));
    FUnnamed = static_cast<bool>(FHandle);
    if (!FUnnamed && errno != EOPNOTSUPP) {
        ThrowCreateError(FPath, errno);
    }
    if (!FUnnamed) {
        RefuseHeldName();
    }
    if (Found != nullptr) {
        Found->RemoveStale(FPath);
    } else {
        RemoveStaleTemporaries(FPath);
    }
    if (!FUnnamed) {
        OpenTemporary();
    }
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
    // no one), or this process, when the file is the archive it reads.
    FReplaced = TFileHandle(sys::Open(FPath.c_str(), O_RDONLY | sys::kNoFollow | sys::kNoWait));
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
    // Removed while still held, where the system lets a file held open be removed: no cleaner can
    // have taken the name for a file of its own meanwhile.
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
    if (FUnnamed) {
        CommitUnnamed();
    } else {
        CommitTemporary();
    }
    FCommitted = true;
}

// A file system that makes unnamed files is a local one, and reports no errors at a close; should
// one come all the same, the name given is taken back before the close's error is reported.
void TOutputFile::CommitUnnamed() {
    if (sys::LinkTemporary(FHandle.Get(), FPath.c_str()) == 0) {
        if (const int Error = FHandle.Close(); Error != 0) {
            sys::Unlink(FPath.c_str());
            ThrowWriteError(Error);
        }
        return;
    }
    if (errno != EEXIST) {
        ThrowCreateError(FPath, errno);
    }
    // A taken name is not linked over: unless what has it may not be replaced, the file gets a
    // temporary name, which is renamed over the name in one step once the file is closed.
    RefuseHeldName();
    LinkTemporary();
    if (const int Error = FHandle.Close(); Error != 0) {
        ThrowWriteError(Error);
    }
    if (sys::Rename(FTemporary.c_str(), FPath.c_str()) != 0) {
        const int Error = errno;
        if (Error == ENOENT) {
            FTemporary.clear(); // gone already: the name may be another writer's by now
        }
        ThrowCreateError(FPath, Error);
    }
    FReplaced.Close();
}

void TOutputFile::LinkTemporary() {
    // Held while it has a name, as every temporary file is; nobody else can hold it yet.
    sys::Lock(FHandle.Get());
    FTemporary = ClaimTemporaryName(FPath, [this](const std::string& Name) {
        return sys::LinkTemporary(FHandle.Get(), Name.c_str()) == 0;
    });
}

void TOutputFile::CommitTemporary() {
    // A copy of the descriptor keeps the temporary file locked after the close, until it has its
    // name. On Windows the file must be closed to be renamed; nobody can open it meanwhile anyway.
    TFileHandle Holder;
    if (!sys::kCreateHolds) {
        Holder = TFileHandle(sys::Duplicate(FHandle.Get()));
        if (!Holder) {
            ThrowCreateError(FPath, errno);
        }
    }
    if (const int Error = FHandle.Close(); Error != 0) {
        ThrowWriteError(Error);
    }
    // Complete from here on, under whichever name.
    SetInProgress(false);
    // Windows replaces no file that is open, this object's own hold on it included.
    FReplaced.Close();
    if (sys::Rename(FTemporary.c_str(), FPath.c_str()) != 0) {
        const int Error = errno;
        sys::Unlink(FTemporary.c_str());
        FTemporary.clear();
        ThrowCreateError(FPath, Error);
    }
}

void TOutputFile::ThrowWriteError(int Errno) const {
    throw FileError(TFileAction::Write, FPath, Errno);
}

} // namespace quorvin
