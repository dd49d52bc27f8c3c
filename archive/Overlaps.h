#pragma once

// Entries whose data share bytes. The game may point two records at the same data, so an overlap
// is worth a note, not damage. Any number of entries may overlap each other; the pairs are
// counted in full, but only the first few are listed.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvin {

// The bytes [Start, End) of the archive that entry Id holds; an empty range overlaps nothing.
struct TDataRange {
    std::int64_t Start = 0;
    std::int64_t End = 0;
    std::int32_t Id = 0;
};

struct TOverlap {
    std::int32_t First = 0;  // the lower Id of the two
    std::int32_t Second = 0; // the higher
    std::int64_t Start = 0;  // where the bytes they share begin
    std::int64_t Bytes = 0;  // how many they share
};

struct TOverlapReport {
    std::int64_t Pairs = 0;
    // The pairs in the order of the later start of the two (then by First), at most Limit.
    std::vector<TOverlap> Listed;
};

TOverlapReport FindOverlaps(std::vector<TDataRange> Ranges, std::size_t Limit);

} // namespace quorvin
