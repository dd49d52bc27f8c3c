#pragma once

// An archive file open for reading, with a read buffer so that walking a table of small records
// costs few system calls. An unpacking run holds its archive exclusively; a listing or a check of
// it shares the file with other readers, and is refused only while a run holds it.
//
// Held means: no other program may open it while it is (a lock on POSIX systems, a file shared
// with no one on Windows), and this process never writes, replaces or removes it, whatever name
// or link reaches it (IsHeld), which no system lock alone makes sure of: an append or a rename
// pays no heed to an advisory lock, and some file systems (NFS) lock nothing. A shared stream is
// held by this process in the same way, but other readers may open it meanwhile.

#include "runtime/Sys.h"
#include "runtime/TFileHandle.h"
#include "runtime/TStream.h"

#include <cstddef>
#include <memory>
#include <string>

namespace quorvin {

enum class TFileSharing {
    None,    // held: no other run may open it meanwhile
    Readers, // shared with other readers, refused while a run holds it
    // Shared with everyone, runs included, and held by no lock: for a reader that keeps the
    // file open for as long as it is wanted (a mounted archive), which no run should wait for.
    Everyone,
};

class TFileStream final : public TStream {
public:
    // "Cannot open file "PATH". REASON" when the file cannot be opened, is no regular file, or is
    // held locked by another program (or another run).
    explicit TFileStream(std::string Path, TFileSharing Sharing = TFileSharing::None);
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    ~TFileStream() override;

    // True when Id is a file that an open stream of this process holds.
    static bool IsHeld(const sys::TFileId& Id);

    // Which file this stream reads, whatever name or link reached it.
    const sys::TFileId& Id() const noexcept { return FStamp.Id; }
    // The file as it was opened: which file it is, its size and the time of its last write. A
    // later open of the same path with another stamp found another file there, or this one written
    // since.
    const sys::TFileStamp& Stamp() const noexcept { return FStamp; }

    void Seek(std::int64_t Offset) override { FPosition = Offset; }
    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    // Straight from the file, past the read buffer: the table walk keeps its buffer.
    std::int64_t ReadApart(std::int64_t Offset, void* Buffer, std::int64_t Count) override {
        return ReadAt(Buffer, Count, Offset);
    }
    std::int64_t Position() const override { return FPosition; }
    std::int64_t Size() const override { return FStamp.Size; }

    // Whether the file still has the size and the time of its last write that it had when it was
    // opened: false once anyone has written to it, cut it or grown it since, or when the system
    // cannot tell. A rename or a new link changes nothing of its bytes, and nothing here. Safe to
    // call from any thread, as ReadApart is.
    bool Unchanged() const;

    // Lets the system copy file to file where it can (no bytes pass through this process), and
    // falls back on the buffer where it cannot.
    std::int64_t CopyTo(TOutputFile& Target, std::int64_t Offset, std::int64_t Count,
                        TEntryBuffer& Buffer,
                        const std::function<void()>& BetweenPieces = {}) override;

private:
    static constexpr std::size_t kReadAhead = 64 * 1024;

    std::int64_t ReadAt(void* Buffer, std::int64_t Count, std::int64_t Offset);
    [[noreturn]] void ThrowReadError(int Errno) const;

    std::string FPath;
    TFileHandle FHandle;
    sys::TFileStamp FStamp;
    std::int64_t FPosition = 0;
    bool FCanCopyRange = true;

    // The bytes [FCachedStart, FCachedStart + FCachedCount) of the file.
    std::unique_ptr<std::byte[]> FCache;
    std::int64_t FCachedStart = 0;
    std::int64_t FCachedCount = 0;
};

} // namespace quorvin
