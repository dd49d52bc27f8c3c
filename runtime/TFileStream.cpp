#include "runtime/TFileStream.h"

#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TOutputFile.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace quorvin {

namespace {

// The files the open streams of this process hold; a run holds one at a time.
std::vector<sys::TFileId>& HeldFiles() {
    static std::vector<sys::TFileId> Files;
    return Files;
}

[[noreturn]] void ThrowOpenError(const std::string& Path, int Errno) {
    throw FileError(TFileAction::Open, Path, Errno);
}

// The copy failed for want of room in the target: nothing the archive did.
bool IsTargetFull(int Errno) {
    return Errno == ENOSPC || Errno == EFBIG
#ifdef EDQUOT
           || Errno == EDQUOT
#endif
        ;
}

} // namespace

TFileStream::TFileStream(std::string Path, TFileSharing Sharing) : FPath(std::move(Path)) {
    const bool Shared = Sharing != TFileSharing::None;
    // Non-blocking, so that a named pipe in the archive's place is refused instead of waiting
    // for a writer.
    FHandle = TFileHandle(
        sys::Open(FPath.c_str(), O_RDONLY | sys::kNoWait | (Shared ? sys::kShareReaders : 0)));
    if (!FHandle) {
        ThrowOpenError(FPath, errno);
    }
    struct stat Info {};
    if (sys::FStat(FHandle.Get(), &Info) != 0) {
        ThrowOpenError(FPath, errno);
    }
    if (!S_ISREG(Info.st_mode)) {
        throw FileRefusal(TFileAction::Open, FPath, TrNoop("It is not a regular file"));
    }
    // Only a lock that another holds refuses the archive. A file system that cannot lock at all
    // (NFS refuses a lock on a file open for reading, with EBADF) is read unlocked.
    if (Sharing != TFileSharing::Everyone &&
        (Shared ? sys::LockShared(FHandle.Get()) : sys::Lock(FHandle.Get())) != 0 &&
        errno == EWOULDBLOCK) {
        ThrowOpenError(FPath, errno);
    }
    if (sys::StampFile(FHandle.Get(), &FStamp) != 0) {
        ThrowOpenError(FPath, errno);
    }
    FCache = std::make_unique_for_overwrite<std::byte[]>(kReadAhead);
    HeldFiles().push_back(FStamp.Id);
}

bool TFileStream::Unchanged() const {
    // Which file it is cannot change while it is open; what a write changes can.
    sys::TFileStamp Now;
    return sys::StampFile(FHandle.Get(), &Now) == 0 && Now.Size == FStamp.Size &&
           Now.WrittenNs == FStamp.WrittenNs;
}

TFileStream::~TFileStream() {
    auto& Files = HeldFiles();
    Files.erase(std::find(Files.begin(), Files.end(), FStamp.Id));
}

bool TFileStream::IsHeld(const sys::TFileId& Id) {
    const auto& Files = HeldFiles();
    return std::find(Files.begin(), Files.end(), Id) != Files.end();
}

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count) {
    auto* Out = static_cast<std::byte*>(Buffer);
    std::int64_t Done = 0;
    while (Done < Count && FPosition >= 0) {
        const std::int64_t CacheEnd = FCachedStart + FCachedCount;
        if (FPosition >= FCachedStart && FPosition < CacheEnd) {
            const std::int64_t Part = std::min(Count - Done, CacheEnd - FPosition);
            std::memcpy(Out + Done, FCache.get() + (FPosition - FCachedStart),
                        static_cast<std::size_t>(Part));
            Done += Part;
            FPosition += Part;
        } else if (Count - Done >= static_cast<std::int64_t>(kReadAhead)) {
            const std::int64_t Arrived = ReadAt(Out + Done, Count - Done, FPosition);
            Done += Arrived;
            FPosition += Arrived;
            break;
        } else {
            FCachedStart = FPosition;
            FCachedCount = ReadAt(FCache.get(), kReadAhead, FPosition);
            if (FCachedCount == 0) {
                break;
            }
        }
    }
    return Done;
}

std::int64_t TFileStream::CopyTo(TOutputFile& Target, std::int64_t Offset, std::int64_t Count,
                                 TEntryBuffer& Buffer, const std::function<void()>& BetweenPieces) {
    std::int64_t Copied = 0;
    off_t From = Offset;
    while (FCanCopyRange && Copied < Count) {
        if (Copied > 0 && BetweenPieces) {
            BetweenPieces();
        }
        // A piece is kCopyPiece at most, so it fits a size_t of 32 bits as well.
        const auto Piece = static_cast<std::size_t>(std::min(Count - Copied, kCopyPiece));
        const ssize_t Moved = sys::CopyFileRange(FHandle.Get(), &From, Target.Handle(), Piece);
        if (Moved == 0) {
            return Copied; // the end of the archive
        }
        if (Moved < 0) {
            if (IsTargetFull(errno)) {
                Target.ThrowWriteError(errno);
            }
            // The system declines to copy between these two files (other file systems, say), or
            // met an error it does not say the side of: the rest goes through the buffer, where a
            // read error names the archive and a write error the file written.
            FCanCopyRange = false;
            break;
        }
        Copied += Moved;
    }
    return Copied + TStream::CopyTo(Target, Offset + Copied, Count - Copied, Buffer, BetweenPieces);
}

std::int64_t TFileStream::ReadAt(void* Buffer, std::int64_t Count, std::int64_t Offset) {
    auto* Out = static_cast<std::byte*>(Buffer);
    std::int64_t Done = 0;
    while (Done < Count) {
        const ssize_t Arrived = sys::PRead(FHandle.Get(), Out + Done,
                                           static_cast<std::size_t>(Count - Done), Offset + Done);
        if (Arrived < 0) {
            ThrowReadError(errno);
        }
        if (Arrived == 0) {
            break;
        }
        Done += Arrived;
    }
    return Done;
}

void TFileStream::ThrowReadError(int Errno) const {
    throw FileError(TFileAction::Read, FPath, Errno);
}

} // namespace quorvin
