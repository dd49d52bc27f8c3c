#include "archive/TEntrySelection.h"

#include "archive/TTableWalk.h"
#include "runtime/NumberText.h"
#include "runtime/TError.h"

#include <algorithm>

namespace quorvin {

namespace {

std::string RangeText(const TIndexRange& Range) {
    return Range.First == Range.Last
               ? "entry " + IntToStr(Range.First)
               : "entries " + IntToStr(Range.First) + "-" + IntToStr(Range.Last);
}

std::string CountText(std::int32_t Count) {
    return Count == 0   ? "no entries"
           : Count == 1 ? "1 entry (0)"
                        : IntToStr(Count) + " entries (0-" + IntToStr(Count - 1) + ")";
}

} // namespace

TEntrySelection::TEntrySelection(std::vector<TIndexRange> Ranges) : FGiven(std::move(Ranges)) {
    FMerged = FGiven;
    std::sort(FMerged.begin(), FMerged.end(),
              [](const TIndexRange& A, const TIndexRange& B) { return A.First < B.First; });
    std::vector<TIndexRange> Merged;
    for (const TIndexRange& Range : FMerged) {
        if (!Merged.empty() && std::int64_t{Range.First} <= std::int64_t{Merged.back().Last} + 1) {
            Merged.back().Last = std::max(Merged.back().Last, Range.Last);
        } else {
            Merged.push_back(Range);
        }
    }
    FMerged = std::move(Merged);
}

bool TEntrySelection::Contains(std::int32_t Index) const {
    const auto After = std::upper_bound(
        FMerged.begin(), FMerged.end(), Index,
        [](std::int32_t Value, const TIndexRange& Range) { return Value < Range.First; });
    return After != FMerged.begin() && Index <= std::prev(After)->Last;
}

void TEntrySelection::Check(TStream& Stream, std::int32_t Count) const {
    for (const TIndexRange& Range : FGiven) {
        if (Range.Last >= Count) {
            throw TError(RangeText(Range) + (Range.First == Range.Last ? " is" : " run") +
                         " past the end of the archive, which has " + CountText(Count));
        }
    }
    // The records of single indexes, each once, in table order.
    std::vector<std::int32_t> Singles;
    for (const TIndexRange& Range : FGiven) {
        if (Range.First == Range.Last) {
            Singles.push_back(Range.First);
        }
    }
    std::sort(Singles.begin(), Singles.end());
    auto Single = Singles.begin();

    TTableWalk Walk(Stream, Last() + 1);
    while (Walk.Next()) {
        if (Single != Singles.end() && *Single == Walk.Index()) {
            if (!Walk.Record().IsLive()) {
                throw TError("entry " + IntToStr(*Single) + " is an empty record");
            }
            while (Single != Singles.end() && *Single == Walk.Index()) {
                ++Single;
            }
        }
    }
    if (Walk.EndedEarly()) {
        const std::int32_t Missing = Walk.RecordsRead();
        // The first index asked for that the table does not hold.
        std::int32_t Named = Missing;
        for (const TIndexRange& Range : FMerged) {
            if (Range.Last >= Missing) {
                Named = std::max(Range.First, Missing);
                break;
            }
        }
        throw TError("entry " + IntToStr(Named) +
                     " is past the end of the table, which ends after record " + IntToStr(Missing) +
                     ": the archive is cut short");
    }
}

} // namespace quorvin
