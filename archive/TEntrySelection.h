#pragma once

// The entries a run is asked for by index ("3 7-9 12"), instead of all of them. Every index is
// checked against the archive's table before anything is written.

#include <cstdint>
#include <vector>

namespace quorvin {

class TStream;

// Entries First to Last, both included.
struct TIndexRange {
    std::int32_t First = 0;
    std::int32_t Last = 0;
};

class TEntrySelection {
public:
    // The ranges as the user gave them, in any order, overlapping or not; at least one.
    explicit TEntrySelection(std::vector<TIndexRange> Ranges);

    bool Contains(std::int32_t Index) const;
    // The highest index asked for.
    std::int32_t Last() const { return FMerged.back().Last; }

    // An error (TError) naming the first index that is past the entry count, past the end of a
    // table cut short, or, given alone, an empty record. Empty records inside a range are passed
    // over, as a whole run passes over them.
    void Check(TStream& Stream, std::int32_t Count) const;

private:
    std::vector<TIndexRange> FGiven;
    // Sorted, and merged where they overlap or touch.
    std::vector<TIndexRange> FMerged;
};

} // namespace quorvin
