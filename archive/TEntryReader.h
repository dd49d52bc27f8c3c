#pragma once

// The bytes of one entry, fetched at an offset within it: what the search for a payload behind the
// game's header reads, a few bytes here and there rather than the whole entry.

#include "runtime/TStream.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace quorvin {

class TEntryReader {
public:
    virtual ~TEntryReader() = default;

    // The entry's length: the bytes the archive holds of it.
    virtual std::int64_t Size() const = 0;

    // Copies the entry's bytes from At on into Into and returns how many: fewer only where the
    // entry ends first.
    virtual std::int64_t ReadAt(std::int64_t At, std::span<std::byte> Into) = 0;
};

// An entry of an archive stream: Size bytes from Offset on. The archive's own read-ahead is left to
// the table walk; a block of the entry is kept here instead, so that the search's first block of a
// small entry also holds its end.
class TStreamEntryReader final : public TEntryReader {
public:
    TStreamEntryReader(TStream& Stream, std::int64_t Offset, std::int64_t Size)
        : FStream(Stream), FOffset(Offset), FSize(Size) {}

    std::int64_t Size() const override { return FSize; }

    std::int64_t ReadAt(std::int64_t At, std::span<std::byte> Into) override {
        const std::int64_t Count =
            std::clamp<std::int64_t>(FSize - At, 0, static_cast<std::int64_t>(Into.size()));
        if (Count == 0) {
            return 0;
        }
        if (At < FCachedStart || At + Count > FCachedStart + FCachedCount) {
            if (Count > static_cast<std::int64_t>(kBlock)) {
                return FStream.ReadApart(FOffset + At, Into.data(), Count);
            }
            FCachedStart = At;
            FCachedCount = FStream.ReadApart(
                FOffset + At, FBlock.data(),
                std::min<std::int64_t>(FSize - At, static_cast<std::int64_t>(kBlock)));
        }
        const std::int64_t Held = std::min(Count, FCachedStart + FCachedCount - At);
        std::memcpy(Into.data(), FBlock.data() + (At - FCachedStart),
                    static_cast<std::size_t>(Held));
        return Held;
    }

private:
    static constexpr std::size_t kBlock = 8192;

    TStream& FStream;
    std::int64_t FOffset;
    std::int64_t FSize;
    std::array<std::byte, kBlock> FBlock;
    std::int64_t FCachedStart = 0;
    std::int64_t FCachedCount = 0;
};

// An entry in memory: the bytes of a folder's file, read as the unpacker reads an entry.
class TMemoryEntryReader final : public TEntryReader {
public:
    explicit TMemoryEntryReader(std::span<const std::byte> Bytes) : FBytes(Bytes) {}

    std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.size()); }

    std::int64_t ReadAt(std::int64_t At, std::span<std::byte> Into) override {
        const std::int64_t Count =
            std::clamp<std::int64_t>(Size() - At, 0, static_cast<std::int64_t>(Into.size()));
        if (Count > 0) {
            std::memcpy(Into.data(), FBytes.data() + At, static_cast<std::size_t>(Count));
        }
        return Count;
    }

private:
    std::span<const std::byte> FBytes;
};

} // namespace quorvin
