/*
 * Works out an entry's file name and byte range by narrowing a default: first the whole entry,
 * then the payload found in it, then its converted form.
 */
#include "archive/PayloadNames.h"

#include "archive/Naming.h"
#include "archive/PayloadConvert.h"
#include "archive/PayloadCut.h"
#include "archive/TEntryReader.h"

#include <optional>

namespace quorvin {

TEntryLook LookAtEntry(TEntryReader& Entry, const TTableSurvey& Survey, const TRecordView& View,
                       TPayloadMode Mode) {
    const TArchiveKind Kind = Survey.Header.Kind;
    // The early returns below hand this back as it stands: the whole entry, nothing skipped.
    TEntryLook Look{OutputName(Survey, View), 0, View.Extent.Stored};
    if (!HasGameHeaders(Kind) || View.Extent.Stored <= 0) {
        return Look;
    }
    const std::optional<TPayload> Found = FindPayload(Kind, Entry);
    if (!Found) {
        return Look;
    }
    const std::string Number = PadNumber(View.Index, Survey.Digits);
    Look.Name = Number + Found->Extension;
    Look.Skip = Found->Start;
    // Skip and Stored together still span the entry: 1000 stored bytes with the payload at 128
    // leave 872.
    Look.Stored = View.Extent.Stored - Found->Start;
    // The mode is tested first, as CanConvert reads the payload; if it says no, the cut payload's
    // name stays.
    if (Mode == TPayloadMode::Convert && CanConvert(Kind, Entry, Look.Skip)) {
        Look.Name = Number + ConvertedExtension(Kind);
        Look.Converts = true;
    }
    return Look;
}

std::vector<std::string> PayloadNames(TStream& Stream, const TTableSurvey& Survey,
                                      TPayloadMode Mode) {
    std::vector<std::string> Names;
    Names.reserve(Survey.Records.size());
    for (const TRecordView& View : Survey.Records) {
        if (OutputName(Survey, View).empty()) {
            // The empty name keeps the list in step with Survey.Records, index for index.
            Names.emplace_back();
            continue;
        }
        TStreamEntryReader Reader(Stream, View.Record.Offset, View.Extent.Stored);
        Names.push_back(LookAtEntry(Reader, Survey, View, Mode).Name);
    }
    return Names;
}

} // namespace quorvin
