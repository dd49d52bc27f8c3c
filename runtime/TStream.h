#pragma once

// A byte stream that can be positioned anywhere: what an unpacking run needs of its archive.

#include <cstdint>
#include <functional>

namespace quorvin {

class TEntryBuffer;
class TOutputFile;

class TStream {
public:
    virtual ~TStream() = default;

    // Moves to an absolute offset; the next read starts there.
    virtual void Seek(std::int64_t Offset) = 0;

    // Reads up to Count bytes and returns how many arrived: fewer only at the end of the stream.
    virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;

    // Reads up to Count bytes from Offset on, as Seek and Read do, but leaves the position where
    // it is; a stream that reads ahead keeps what it holds for the reads that follow it.
    virtual std::int64_t ReadApart(std::int64_t Offset, void* Buffer, std::int64_t Count) {
        const std::int64_t Was = Position();
        Seek(Offset);
        const std::int64_t Arrived = Read(Buffer, Count);
        Seek(Was);
        return Arrived;
    }

    virtual std::int64_t Position() const = 0;
    virtual std::int64_t Size() const = 0;

    // Appends the Count bytes that start at Offset to Target, fewer where the stream ends first,
    // and returns how many were copied. The bytes are read as ReadApart reads them, never from
    // what the stream read ahead before. This moves them through Buffer; a stream that can do
    // better overrides it.
    //
    // The bytes go in pieces of kCopyPiece at most, and BetweenPieces (when given) is called
    // between two pieces: a copy of any size comes back to its caller every few milliseconds.
    // A copy of one piece never calls it.
    virtual std::int64_t CopyTo(TOutputFile& Target, std::int64_t Offset, std::int64_t Count,
                                TEntryBuffer& Buffer,
                                const std::function<void()>& BetweenPieces = {});

    // Small enough to be moved in a few tens of milliseconds even from a slow disk, large enough
    // that a call per piece costs nothing next to the bytes.
    static constexpr std::int64_t kCopyPiece = std::int64_t{2} << 20;
};

} // namespace quorvin
