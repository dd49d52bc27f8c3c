#pragma once

// The entries a run is asked for by index ("3 7-9 12 20-") or by the names a listing shows
// ("07.mp3"), instead of all of them. Every pick is checked against the archive's table before
// anything is written.

#include "archive/ArchiveHeader.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quorvin {

class TStream;

// The Last of a range that runs to the end of the archive ("20-").
inline constexpr std::int32_t kToTheEnd = std::numeric_limits<std::int32_t>::max();

// Entries First to Last, both included. An entry picked by its file name keeps the name, whose
// extension must then fit the entry.
struct TIndexRange {
    std::int32_t First = 0;
    std::int32_t Last = 0;
    std::string Name = {};
};

class TEntrySelection {
public:
    // The ranges as the user gave them, in any order, overlapping or not; at least one.
    explicit TEntrySelection(std::vector<TIndexRange> Ranges);

    bool Contains(std::int32_t Index) const;
    // How many records a run of an archive of Count entries reads to reach every entry asked for.
    std::int32_t RecordsToRead(std::int32_t Count) const;

    // An error (TError) naming the first pick that is past the entry count, past the end of a
    // table cut short, or, given alone, an empty record or a name whose extension is not the
    // entry's. Empty records inside a range are passed over, as a whole run passes over them.
    void Check(TStream& Stream, std::int32_t Count, TArchiveKind Kind) const;

private:
    std::vector<TIndexRange> FGiven;
    // Sorted, and merged where they overlap or touch.
    std::vector<TIndexRange> FMerged;
};

} // namespace quorvin
