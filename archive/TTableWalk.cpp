/*
 * Decodes the table one fixed-size record per call, keeping its place in FPosition rather than in
 * the stream.
 */
#include "archive/TTableWalk.h"

#include "runtime/NumberText.h"
#include "runtime/TStream.h"

#include <array>

namespace quorvin {

bool TTableWalk::Next() {
    // A zero or negative count ends the walk at once and leaves FEndedEarly unset.
    if (FRead >= FCount || FEndedEarly) {
        return false;
    }
    std::array<std::byte, kRecordSize> Bytes;
    FStream.Seek(FPosition);
    if (FStream.Read(Bytes.data(), kRecordSize) < kRecordSize) {
        FEndedEarly = true;
        return false;
    }
    FRecord = TEntryRecord::Decode(Bytes);
    // The next record starts where this one ended.
    FPosition = CheckedInt32(FStream.Position());
    ++FRead;
    return true;
}

} // namespace quorvin
