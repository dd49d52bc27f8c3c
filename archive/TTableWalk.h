#pragma once

// The walk of the entry table, record by record in table order, as a run, a listing and a check
// all make it. The walk ends after the header's count of records, or at the first record the
// archive does not hold whole: a count larger than the table never repeats an entry or reads past
// the end.

#include "archive/PakFormat.h"

#include <cstdint>

namespace quorvin {

class TStream;

class TTableWalk {
public:
    TTableWalk(TStream& Stream, std::int32_t Count) : FStream(Stream), FCount(Count) {}

    // Reads the next record; false when the table has ended. Each record is reached by a seek of
    // its own, so the stream may be used for anything else between two records. "Range check
    // error" for a record that ends beyond the reach of a signed 32-bit offset.
    bool Next();

    // The record last read, its index and its own offset in the archive.
    const TEntryRecord& Record() const noexcept { return FRecord; }
    std::int32_t Index() const noexcept { return FRead - 1; }
    std::int64_t RecordOffset() const noexcept { return FPosition - kRecordSize; }

    // How many records were read whole so far.
    std::int32_t RecordsRead() const noexcept { return FRead; }

    // The table ended before its count: the archive is cut short.
    bool EndedEarly() const noexcept { return FEndedEarly; }

private:
    TStream& FStream;
    std::int32_t FCount;
    std::int32_t FRead = 0;
    std::int64_t FPosition = kTableOffset;
    TEntryRecord FRecord;
    bool FEndedEarly = false;
};

} // namespace quorvin
