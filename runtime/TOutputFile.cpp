#include "runtime/TOutputFile.h"

#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>

namespace quorvin {

namespace {

std::atomic<const char*> GInProgress = nullptr;
static_assert(std::atomic<const char*>::is_always_lock_free);

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | sys::kNoFollow;

[[noreturn]] void ThrowCreateError(const std::string& Path, int Errno) {
    throw FileError(TFileAction::Create, Path, Errno);
}

} // namespace

TOutputFile::TOutputFile(std::string Path) : FPath(std::move(Path)) {
    // A new name is simply made, and written in place: nothing is lost if it stays partial, since
    // a failure removes it. Making only new files matters for speed as well: on ext4, emptying a
    // file or renaming over one makes its next close write it out at once.
    FHandle = TFileHandle(sys::Open(FPath.c_str(), kCreateFlags, 0666));
    if (FHandle) {
        FWritePath = FPath;
        SetInProgress(true);
        return;
    }
    if (errno != EEXIST) {
        ThrowCreateError(FPath, errno);
    }
    OpenBeside();
}

void TOutputFile::OpenBeside() {
    sys::TNameKind Kind = sys::TNameKind::Missing;
    if (sys::NameKind(FPath.c_str(), &Kind) != 0) {
        ThrowCreateError(FPath, errno);
    }
    if (Kind == sys::TNameKind::Folder) {
        ThrowCreateError(FPath, EISDIR);
    }
    if (Kind == sys::TNameKind::File) {
        // Whoever holds the file keeps it: another program (a lock, or on Windows a file shared
        // with no one), or this process, when the file is the archive it reads.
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
    for (int Attempt = 1;; ++Attempt) {
        FWritePath = FPath + ".partial" + (Attempt == 1 ? "" : "-" + std::to_string(Attempt));
        FHandle = TFileHandle(sys::Open(FWritePath.c_str(), kCreateFlags, 0666));
        if (FHandle) {
            SetInProgress(true);
            return;
        }
        if (errno != EEXIST || Attempt == 1000) {
            const int Error = errno;
            FWritePath.clear();
            ThrowCreateError(FPath, Error);
        }
    }
}

const char* TOutputFile::InProgress() noexcept {
    return GInProgress.load();
}

void TOutputFile::SetInProgress(bool Writing) noexcept {
    GInProgress = Writing ? FWritePath.c_str() : nullptr;
}

TOutputFile::~TOutputFile() {
    if (!FCommitted && !FWritePath.empty()) {
        SetInProgress(false);
        FHandle.Close();
        sys::Unlink(FWritePath.c_str());
    }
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
    if (const int Error = FHandle.Close(); Error != 0) {
        ThrowWriteError(Error);
    }
    // Complete from here on, under whichever name.
    SetInProgress(false);
    // Windows replaces no file that is open, this object's own hold on it included.
    FReplaced.Close();
    if (FWritePath != FPath && sys::Rename(FWritePath.c_str(), FPath.c_str()) != 0) {
        ThrowCreateError(FPath, errno);
    }
    FCommitted = true;
}

void TOutputFile::ThrowWriteError(int Errno) const {
    throw FileError(TFileAction::Write, FPath, Errno);
}

} // namespace quorvin
