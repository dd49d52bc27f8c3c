/*
 * Turns an input's bytes into the index ranges it picks, and words the errors that refuse a pick.
 * PredictRun decodes the ranges first; PickRefusal then chooses among the texts here, and IsPicked
 * filters the table walk. The run's exception is compared with these texts character for
 * character, so a change of wording on either side fails the check.
 */
#include "tests/fuzz/ExpectedSelection.h"

#include <algorithm>

namespace quorvin::fuzz {

namespace {

constexpr std::size_t kPickFlagByte = 3;
constexpr unsigned kPickFlag = 0x10;
constexpr std::size_t kRangeCountByte = 8;

// Gives 0 to 255; a byte past the input's end counts as 0, so a short input still yields ranges.
std::int32_t ByteAt(std::string_view Input, std::size_t At) {
    return At < Input.size() ? static_cast<unsigned char>(Input[At]) : 0;
}

} // namespace

std::optional<std::vector<TIndexRange>> PickedRanges(std::string_view Input) {
    if ((static_cast<unsigned>(ByteAt(Input, kPickFlagByte)) & kPickFlag) == 0) {
        return std::nullopt;
    }
    // A byte 8 of 0x05 gives 1 + 1 = 2 ranges, from bytes 9-10 and 11-12.
    const std::int32_t Count = 1 + (ByteAt(Input, kRangeCountByte) & 3);
    std::vector<TIndexRange> Ranges;
    for (std::int32_t i = 0; i < Count; ++i) {
        const std::size_t At = kRangeCountByte + 1 + 2 * static_cast<std::size_t>(i);
        const std::int32_t One = ByteAt(Input, At);
        const std::int32_t Other = ByteAt(Input, At + 1);
        // Sorting the ends keeps First <= Last, which IsPicked relies on: bytes 9 and 4 become
        // 4-9.
        Ranges.push_back({std::min(One, Other), std::max(One, Other)});
    }
    return Ranges;
}

bool IsPicked(const std::vector<TIndexRange>& Ranges, std::int32_t Index) {
    return std::any_of(Ranges.begin(), Ranges.end(), [Index](const TIndexRange& Range) {
        return Range.First <= Index && Index <= Range.Last;
    });
}

std::string PastTheArchiveText(const TIndexRange& Range, std::int32_t Count) {
    const bool Single = Range.First == Range.Last;
    std::string Text =
        Single ? "entry " + std::to_string(Range.First)
               : "entries " + std::to_string(Range.First) + "-" + std::to_string(Range.Last);
    Text += Single ? " is" : " run";
    Text += " past the end of the archive, which has ";
    if (Count == 0) {
        return Text + "no entries";
    }
    if (Count == 1) {
        return Text + "1 entry (0)";
    }
    return Text + std::to_string(Count) + " entries (0-" + std::to_string(Count - 1) + ")";
}

std::string EmptyRecordText(std::int32_t Index) {
    return "entry " + std::to_string(Index) + " is an empty record";
}

// Needs a range with Last >= Records; without one, Named stays -1.
std::string PastTheTableText(const std::vector<TIndexRange>& Ranges, std::int32_t Records) {
    // The first index picked that the table does not hold.
    std::int32_t Named = -1;
    for (const TIndexRange& Range : Ranges) {
        if (Range.Last >= Records) {
            // A range starting inside the table first misses at Records: with 5 records, 3-8 gives
            // 5 and 6-7 gives 6, so 5 is named.
            const std::int32_t First = std::max(Range.First, Records);
            Named = Named < 0 ? First : std::min(Named, First);
        }
    }
    return "entry " + std::to_string(Named) +
           " is past the end of the table, which ends after record " + std::to_string(Records) +
           ": the archive is cut short";
}

} // namespace quorvin::fuzz
