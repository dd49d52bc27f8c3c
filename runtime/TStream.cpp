#include "runtime/TStream.h"

#include "runtime/TEntryBuffer.h"
#include "runtime/TOutputFile.h"

#include <algorithm>

namespace quorvin {

std::int64_t TStream::CopyTo(TOutputFile& Target, std::int64_t Offset, std::int64_t Count,
                             TEntryBuffer& Buffer, const std::function<void()>& BetweenPieces) {
    if (Count <= 0) {
        return 0;
    }
    const auto Block = Buffer.Get();
    std::int64_t Copied = 0;
    while (Copied < Count) {
        if (Copied > 0 && BetweenPieces) {
            BetweenPieces();
        }
        const auto Wanted = std::min<std::int64_t>({Count - Copied, std::ssize(Block), kCopyPiece});
        // Apart from the read-ahead of the table walk: what the entry holds is read from the
        // stream as it is now, as a copy by the system reads it.
        const std::int64_t Arrived = ReadApart(Offset + Copied, Block.data(), Wanted);
        Target.Write(Block.data(), static_cast<std::size_t>(Arrived));
        Copied += Arrived;
        if (Arrived < Wanted) {
            break;
        }
    }
    return Copied;
}

} // namespace quorvin
