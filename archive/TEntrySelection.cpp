/*
 * Keeps the entries a user picked and checks them against an archive's table. The constructor
 * holds the picks twice: as given, for checks and messages in the user's words, and sorted and
 * merged, for quick lookup. Check first compares the picks with the entry count, which needs no
 * reading, then walks the table as far as the last pick and tests those of a single entry against
 * their records. Contains and RecordsToRead use only the merged ranges, so a run can ask them
 * without touching the stream.
 */
#include "archive/TEntrySelection.h"

#include "archive/Naming.h"
#include "archive/PayloadConvert.h"
#include "archive/PayloadCut.h"
#include "archive/TTableWalk.h"
#include "runtime/NumberText.h"
#include "runtime/TError.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <cctype>

namespace quorvin {

namespace {

// What was asked for, as the user gave it: a name, or words for an index or a range.
std::string RangeText(const TIndexRange& Range) {
    if (!Range.Name.empty()) {
        return Range.Name;
    }
    if (Range.First == Range.Last) {
        return FormatText(Tr("entry {0}"), {IntToStr(Range.First)});
    }
    // An open range leaves the second number empty, so it reads "entries 20-" as the user typed it
    // and not with the largest 32-bit number.
    return FormatText(Tr("entries {0}-{1}"),
                      {IntToStr(Range.First), Range.Last == kToTheEnd ? "" : IntToStr(Range.Last)});
}

std::string PastTheEndText(const TIndexRange& Range, std::int32_t Count) {
    const std::string Count0 = IntToStr(Count);
    const std::string Last = IntToStr(Count - 1);
    const bool Single = Range.First == Range.Last;
    if (Count == 0) {
        return FormatText(Single ? Tr("{0} is past the end of the archive, which has no entries")
                                 : Tr("{0} run past the end of the archive, which has no entries"),
                          {RangeText(Range)});
    }
    // One entry has its own text because its index range would otherwise read "0-0".
    if (Count == 1) {
        return FormatText(Single ? Tr("{0} is past the end of the archive, which has 1 entry (0)")
                                 : Tr("{0} run past the end of the archive, which has 1 entry (0)"),
                          {RangeText(Range)});
    }
    return FormatText(
        Single ? TrN("{0} is past the end of the archive, which has {1} entry (0-{2})",
                     "{0} is past the end of the archive, which has {1} entries (0-{2})", Count)
               : TrN("{0} run past the end of the archive, which has {1} entry (0-{2})",
                     "{0} run past the end of the archive, which has {1} entries (0-{2})", Count),
        {RangeText(Range), Count0, Last});
}

bool SameExtension(std::string_view A, std::string_view B) {
    // The four-iterator form of std::equal also compares lengths, so ".mp" does not match ".mp3".
    // The casts are needed because std::tolower is undefined for negative char values.
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
        return std::tolower(static_cast<unsigned char>(X)) ==
               std::tolower(static_cast<unsigned char>(Y));
    });
}

// A name picks its entry when its extension is the one a listing shows for the record, or the one
// a run that cuts the game's headers off or converts the payload gives the file; in either letter
// case, as Windows reads names.
bool NameFits(const std::string& Name, std::int32_t Code, TArchiveKind Kind) {
    // The name must hold a dot: without one, rfind gives npos and substr throws std::out_of_range.
    const std::string_view Extension = std::string_view(Name).substr(Name.rfind('.'));
    return SameExtension(Extension, ExtensionFor(Code)) ||
           (HasGameHeaders(Kind) && (SameExtension(Extension, PayloadExtension(Kind)) ||
                                     SameExtension(Extension, ConvertedExtension(Kind))));
}

} // namespace

// Merging walks the ranges by First and grows the last one kept while the next overlaps or touches
// it. The picks 7-9, 3, 10-12 and 20- become 3, 7-12 and 20-, with gaps between them, which the
// lookup in Contains depends on.
TEntrySelection::TEntrySelection(std::vector<TIndexRange> Ranges) : FGiven(std::move(Ranges)) {
    FMerged = FGiven;
    std::sort(FMerged.begin(), FMerged.end(),
              [](const TIndexRange& A, const TIndexRange& B) { return A.First < B.First; });
    std::vector<TIndexRange> Merged;
    for (const TIndexRange& Range : FMerged) {
        // Widened to 64 bits because Last may be kToTheEnd, where adding 1 would overflow.
        if (!Merged.empty() && std::int64_t{Range.First} <= std::int64_t{Merged.back().Last} + 1) {
            // The larger Last wins, since a range may lie inside the one before: 5-7 after 3-20
            // must not shorten it to 3-7.
            Merged.back().Last = std::max(Merged.back().Last, Range.Last);
        } else {
            Merged.push_back({Range.First, Range.Last});
        }
    }
    FMerged = std::move(Merged);
}

bool TEntrySelection::Contains(std::int32_t Index) const {
    // Finds the first range that starts after Index; only the one before it can hold Index. With
    // 3, 7-12 and 20-, index 8 lands on 20- and is found in 7-12, while 15 also falls back to 7-12
    // but is past its end.
    const auto After = std::upper_bound(
        FMerged.begin(), FMerged.end(), Index,
        [](std::int32_t Value, const TIndexRange& Range) { return Value < Range.First; });
    return After != FMerged.begin() && Index <= std::prev(After)->Last;
}

// The last merged range holds the highest index, so a last pick of 12 in 100 entries means 13
// records, and an open range means all 100. The list must not be empty, or back() is undefined.
std::int32_t TEntrySelection::RecordsToRead(std::int32_t Count) const {
    // Widened: the last index asked for may be the largest there is.
    return static_cast<std::int32_t>(std::min<std::int64_t>(Count, FMerged.back().Last + 1LL));
}

void TEntrySelection::Check(TStream& Stream, std::int32_t Count, TArchiveKind Kind) const {
    for (const TIndexRange& Range : FGiven) {
        // An open range needs only its start to exist, a closed one its end too: with 100 entries,
        // 20- passes and 20-100 fails.
        const bool Past = Range.Last == kToTheEnd ? Range.First >= Count : Range.Last >= Count;
        if (Past) {
            throw TError(PastTheEndText(Range, Count));
        }
    }
    // The picks of single entries in table order; a name and an index of the same entry both
    // stand, and each is checked.
    std::vector<const TIndexRange*> Singles;
    for (const TIndexRange& Range : FGiven) {
        if (Range.First == Range.Last) {
            Singles.push_back(&Range);
        }
    }
    // Stable, so picks of the same entry keep the user's order and the first one given is the one
    // reported.
    std::stable_sort(
        Singles.begin(), Singles.end(),
        [](const TIndexRange* A, const TIndexRange* B) { return A->First < B->First; });
    auto Single = Singles.begin();

    TTableWalk Walk(Stream, RecordsToRead(Count));
    while (Walk.Next()) {
        // Walk and picks advance together, which is why the picks had to be sorted. The inner loop
        // takes all picks of this index before the walk moves on.
        for (; Single != Singles.end() && (*Single)->First == Walk.Index(); ++Single) {
            const TEntryRecord& Record = Walk.Record();
            if (!Record.IsLive()) {
                throw TError(FormatText(Tr("{0} is an empty record"), {RangeText(**Single)}));
            }
            const std::string& Name = (*Single)->Name;
            if (!Name.empty() && !NameFits(Name, Record.Code, Kind)) {
                throw TError(
                    FormatText(Tr("{0} names no entry: entry {1} is {2}"),
                               {Name, IntToStr(Walk.Index()),
                                EntryFileName(Walk.Index(), DigitsOf(Count), Record.Code)}));
            }
        }
    }
    if (Walk.EndedEarly()) {
        const std::int32_t Missing = Walk.RecordsRead();
        // The first index asked for that the table does not hold.
        std::int32_t Named = Missing;
        for (const TIndexRange& Range : FMerged) {
            if (Range.Last >= Missing) {
                // The range may start before the table's end or after it. With 10 records read,
                // 7-12 first fails at entry 10, but 20-25 at entry 20.
                Named = std::max(Range.First, Missing);
                break;
            }
        }
        throw TError(FormatText(Tr("entry {0} is past the end of the table, which ends after "
                                   "record {1}: the archive is cut short"),
                                {IntToStr(Named), IntToStr(Missing)}));
    }
}

} // namespace quorvin
