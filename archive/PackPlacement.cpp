#include "archive/PackPlacement.h"

#include "archive/PackTexts.h"

#include <algorithm>

namespace quorvin {

namespace {

// For each record, whether its stretch shares a byte with another record's. The stretches sorted
// by their start fall into runs that hang together, each joining the run because it starts before
// the run's furthest end: every stretch of a run of two or more shares bytes with another.
std::vector<bool> SharedStretches(const TTableSurvey& Survey) {
    std::vector<TDataRange> Ranges;
    for (const TRecordView& View : Survey.Records) {
        if (View.Extent.Stored > 0) {
            Ranges.push_back(
                {View.Record.Offset, View.Record.Offset + View.Extent.Stored, View.Index});
        }
    }
    std::sort(Ranges.begin(), Ranges.end(),
              [](const TDataRange& A, const TDataRange& B) { return A.Start < B.Start; });
    std::vector<bool> Shared(Survey.Records.size(), false);
    std::size_t RunStart = 0;
    std::int64_t RunEnd = 0;
    const auto CloseRun = [&](std::size_t RunStop) {
        if (RunStop - RunStart >= 2) {
            for (std::size_t i = RunStart; i < RunStop; ++i) {
                Shared[static_cast<std::size_t>(Ranges[i].Id)] = true;
            }
        }
    };
    for (std::size_t i = 0; i < Ranges.size(); ++i) {
        if (i > 0 && Ranges[i].Start >= RunEnd) {
            CloseRun(i);
            RunStart = i;
        }
        RunEnd = i == RunStart ? Ranges[i].End : std::max(RunEnd, Ranges[i].End);
    }
    CloseRun(Ranges.size());
    return Shared;
}

// For each record, whether the plan replaces its entry.
std::vector<bool> ReplacedEntries(const TTableSurvey& Survey, const TPackPlan& Plan) {
    std::vector<bool> Replaced(Survey.Records.size(), false);
    for (const TReplacement& Replacement : Plan.Replacements) {
        Replaced[static_cast<std::size_t>(Replacement.Index)] = true;
    }
    return Replaced;
}

// An entry that is not replaced but reaches past the original's end would hold what is appended
// there: the bytes it unpacks to would change.
void RefuseEntriesPastTheEnd(const TTableSurvey& Survey, const std::vector<bool>& Replaced,
                             TPackPlan& Plan) {
    for (const TRecordView& View : Survey.Records) {
        const TEntryRecord& Record = View.Record;
        if (Record.IsLive() && !Replaced[static_cast<std::size_t>(View.Index)] && Record.Size > 0 &&
            Record.Offset >= 0 && std::int64_t{Record.Offset} + Record.Size > Plan.OriginalSize) {
            Plan.Refused.push_back(EntryPastTheEndText(OutputName(Survey, View), View.Index));
        }
    }
}

// A record that changes must not lie inside the data of an entry that stays: an entry that points
// into the table would unpack to other bytes.
void RefuseRecordsInsideEntries(const TTableSurvey& Survey, const std::vector<bool>& Replaced,
                                TPackPlan& Plan) {
    for (const TReplacement& Replacement : Plan.Replacements) {
        if (Replacement.Offset == Replacement.Old.Offset &&
            Replacement.Size == Replacement.Old.Size) {
            continue;
        }
        const std::int64_t Start = Replacement.RecordOffset + 4;
        for (const TRecordView& View : Survey.Records) {
            const std::int64_t From = View.Record.Offset;
            if (!Replaced[static_cast<std::size_t>(View.Index)] && View.Extent.Stored > 0 &&
                From < Start + 8 && Start < From + View.Extent.Stored) {
                Plan.Refused.push_back(RecordInsideEntryText(Replacement.Path, Replacement.Index,
                                                             OutputName(Survey, View), View.Index));
                return;
            }
        }
    }
}

} // namespace

void PlaceReplacements(const TTableSurvey& Survey, const std::string& NewPak, TPackPlan& Plan) {
    const std::vector<bool> Shared = SharedStretches(Survey);
    const std::int64_t TableEnd =
        kTableOffset + kRecordSize * static_cast<std::int64_t>(Survey.Records.size());
    std::int64_t End = Plan.OriginalSize;
    bool Appends = false;
    for (TReplacement& Replacement : Plan.Replacements) {
        const TRecordView& View = Survey.Records[static_cast<std::size_t>(Replacement.Index)];
        const std::int64_t NewSize = Replacement.Kept + Replacement.FileSize;
        const bool Fits = NewSize <= View.Extent.Stored && View.Record.Offset >= TableEnd &&
                          !Shared[static_cast<std::size_t>(Replacement.Index)];
        std::int64_t Offset = View.Record.Offset;
        if (!Fits) {
            Offset = End;
            End += NewSize;
            Appends = true;
        }
        Replacement.Placement = Fits ? TPlacement::InPlace : TPlacement::Appended;
        // Past 2 GiB the result is refused below, and these are never written.
        Replacement.Offset = static_cast<std::int32_t>(std::min(Offset, kOffsetLimit - 1));
        Replacement.Size = static_cast<std::int32_t>(std::min(NewSize, kOffsetLimit - 1));
    }
    Plan.ResultSize = End;
    if (Appends && End > kOffsetLimit) {
        Plan.Refused.push_back(TooLargeText(NewPak, End));
    }
    if (Appends && Survey.EndedEarly) {
        Plan.Refused.push_back(TableCutShortText(NewPak));
    }
    const std::vector<bool> Replaced = ReplacedEntries(Survey, Plan);
    if (Appends) {
        RefuseEntriesPastTheEnd(Survey, Replaced, Plan);
    }
    RefuseRecordsInsideEntries(Survey, Replaced, Plan);
}

} // namespace quorvin
