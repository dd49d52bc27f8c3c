#pragma once

// What an archive really holds of one entry record: the state a list shows, and how many of the
// entry's bytes lie inside the file. A run, a listing and a test all judge a record by this one
// rule, so that they never disagree on what is damaged.

#include "archive/PakFormat.h"

#include <cstdint>

namespace quorvin {

enum class TEntryState {
    Ok,        // every byte of the entry lies inside the archive
    Empty,     // a zero field: no file is made for the record
    NoData,    // a negative size, the format's own way of saying "no data": an empty file
    Cut,       // the data runs past the archive's end: only the bytes up to it exist
    BadOffset, // the data offset has its top bit set, or lies at or past the archive's end
};

struct TEntryExtent {
    TEntryState State = TEntryState::Empty;
    // The entry's bytes that the archive holds, from the data offset on; 0 unless Ok or Cut.
    std::int64_t Stored = 0;

    // Cut and BadOffset: the file made for the entry is not what the record says it is.
    constexpr bool IsDamaged() const {
        return State == TEntryState::Cut || State == TEntryState::BadOffset;
    }
};

constexpr TEntryExtent ExtentOf(const TEntryRecord& Record, std::int64_t ArchiveSize) {
    if (!Record.IsLive()) {
        return {TEntryState::Empty, 0};
    }
    if (Record.Size < 0) {
        return {TEntryState::NoData, 0};
    }
    if (Record.Offset < 0 || Record.Offset >= ArchiveSize) {
        return {TEntryState::BadOffset, 0};
    }
    const std::int64_t Held = ArchiveSize - Record.Offset;
    if (Record.Size > Held) {
        return {TEntryState::Cut, Held};
    }
    return {TEntryState::Ok, Record.Size};
}

} // namespace quorvin
