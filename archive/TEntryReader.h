#pragma once

// The bytes of one entry, fetched at an offset within it: what the search for a payload behind the
// game's header reads, a few bytes here and there rather than the whole entry.

#include "runtime/TStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// An entry of an archive stream: Size bytes from Offset on.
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
        FStream.Seek(FOffset + At);
        return FStream.Read(Into.data(), Count);
    }

private:
    TStream& FStream;
    std::int64_t FOffset;
    std::int64_t FSize;
};

} // namespace quorvin
