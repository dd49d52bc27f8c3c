#pragma once

// The entries an input picks, and how a run refuses a pick the archive cannot serve, worked out by
// the fuzz target from the input bytes alone.
//
// Bit 4 of header byte 3 asks for a pick; byte 8 then gives the number of index ranges in its two
// low bits (1 to 4), and each range is two bytes from byte 9 on, its ends in either order.

#include "archive/TEntrySelection.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvin::fuzz {

// The ranges the input picks, as given; nullopt for no pick (every entry).
std::optional<std::vector<TIndexRange>> PickedRanges(std::string_view Input);

bool IsPicked(const std::vector<TIndexRange>& Ranges, std::int32_t Index);

// The error that ends the run before anything is made, for an archive of Count (0 or more)
// records whose table holds Records whole ones; nullopt when the pick is served.
// IsLive(Index) tells whether a record the table holds makes a file.
template <typename TIsLive>
std::optional<std::string> PickRefusal(const std::vector<TIndexRange>& Ranges, std::int32_t Count,
                                       std::int32_t Records, TIsLive IsLive);

std::string PastTheArchiveText(const TIndexRange& Range, std::int32_t Count);
std::string EmptyRecordText(std::int32_t Index);
std::string PastTheTableText(const std::vector<TIndexRange>& Ranges, std::int32_t Records);

template <typename TIsLive>
std::optional<std::string> PickRefusal(const std::vector<TIndexRange>& Ranges, std::int32_t Count,
                                       std::int32_t Records, TIsLive IsLive) {
    std::int32_t Last = 0;
    for (const TIndexRange& Range : Ranges) {
        if (Range.Last >= Count) {
            return PastTheArchiveText(Range, Count);
        }
        Last = std::max(Last, Range.Last);
    }
    // The records of single indexes, in table order, up to where the table ends.
    for (std::int32_t Index = 0; Index <= Last && Index < Records; ++Index) {
        for (const TIndexRange& Range : Ranges) {
            if (Range.First == Index && Range.Last == Index && !IsLive(Index)) {
                return EmptyRecordText(Index);
            }
        }
    }
    if (Last >= Records) {
        return PastTheTableText(Ranges, Records);
    }
    return std::nullopt;
}

} // namespace quorvin::fuzz
