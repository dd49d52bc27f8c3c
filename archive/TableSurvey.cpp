/*
 * Walks an archive's entry table once and keeps each whole record with its extent, adding up
 * totals on the way. SurveyArchive opens the file and reads its header, then hands both to
 * SurveyTable. Damage, overlaps and output names are worked out afterwards from the survey alone,
 * with no stream needed.
 */
#include "archive/TableSurvey.h"

#include "archive/Naming.h"
#include "archive/TTableWalk.h"
#include "runtime/FileSystem.h"
#include "runtime/TFileStream.h"

#include <algorithm>

namespace quorvin {

namespace {

// Records reserved ahead of the walk at most: a count far beyond the table costs no memory.
constexpr std::int32_t kReserveLimit = 1 << 20;

} // namespace

TDamage TTableSurvey::Damage() const {
    TDamage Result;
    Result.IncompleteFiles = Damaged;
    // -1 stands for a table that did not end early, since 0 is a real finding: not even the first
    // record was whole.
    Result.TableEndsAfter = EndedEarly ? static_cast<std::int32_t>(Records.size()) : -1;
    // A count of -5 is kept as -5, while one of 7 gives 0.
    Result.NegativeCount = std::min(Header.Count, 0);
    return Result;
}

bool TTableSurvey::TableDamaged() const {
    const TDamage Found = Damage();
    return Found.TableEndsAfter >= 0 || Found.NegativeCount < 0;
}

TTableSurvey SurveyTable(TStream& Stream, const TArchiveHeader& Header) {
    TTableSurvey Survey;
    Survey.Header = Header;
    Survey.ArchiveSize = Stream.Size();
    Survey.Digits = DigitsOf(Header.Count);
    // The clamp to 0 must come before the cast: a negative count turned into size_t would ask for
    // an enormous reservation.
    Survey.Records.reserve(static_cast<std::size_t>(std::clamp(Header.Count, 0, kReserveLimit)));

    TTableWalk Walk(Stream, Header.Count);
    while (Walk.Next()) {
        const TEntryExtent Extent = ExtentOf(Walk.Record(), Survey.ArchiveSize);
        Survey.Records.push_back({Walk.Index(), Walk.RecordOffset(), Walk.Record(), Extent});
        // An empty record stays in Records, so that positions there match table indexes, but it
        // adds nothing to Live, Damaged or Bytes.
        if (Extent.State == TEntryState::Empty) {
            ++Survey.Empty;
            continue;
        }
        ++Survey.Live;
        Survey.Damaged += Extent.IsDamaged() ? 1 : 0;
        Survey.Bytes += Extent.Stored;
    }
    Survey.EndedEarly = Walk.EndedEarly();
    return Survey;
}

TTableSurvey SurveyArchive(const std::string& PakFile) {
    if (!FileExists(PakFile)) {
        throw TArchiveRefused(TRefusalCause::NoSuchFile, PakFile);
    }
    TFileStream Stream(PakFile, TFileSharing::Readers);
    const std::optional<TArchiveHeader> Header = ReadArchiveHeader(Stream);
    if (!Header) {
        throw TArchiveRefused(TRefusalCause::NotAnArchive, PakFile);
    }
    return SurveyTable(Stream, *Header);
}

TOverlapReport FindOverlaps(const TTableSurvey& Survey, std::size_t Limit) {
    std::vector<TDataRange> Ranges;
    for (const TRecordView& View : Survey.Records) {
        // Ranges end just past their last stored byte: offset 100 with 50 bytes stored gives 100
        // to 150.
        if (View.Extent.Stored > 0) {
            Ranges.push_back(
                {View.Record.Offset, View.Record.Offset + View.Extent.Stored, View.Index});
        }
    }
    return FindOverlaps(std::move(Ranges), Limit);
}

std::string OutputName(const TTableSurvey& Survey, const TRecordView& View) {
    if (View.Extent.State == TEntryState::Empty) {
        return "";
    }
    return EntryFileName(View.Index, Survey.Digits, View.Record.Code);
}

} // namespace quorvin
