#include "archive/PayloadNames.h"

#include "archive/Naming.h"
#include "archive/PayloadConvert.h"
#include "archive/PayloadCut.h"
#include "archive/TEntryReader.h"

#include <optional>

namespace quorvin {

std::vector<std::string> PayloadNames(TStream& Stream, const TTableSurvey& Survey,
                                      TPayloadMode Mode) {
    const TArchiveKind Kind = Survey.Header.Kind;
    std::vector<std::string> Names;
    Names.reserve(Survey.Records.size());
    std::vector<std::byte> Payload;
    for (const TRecordView& View : Survey.Records) {
        Names.push_back(OutputName(Survey, View));
        if (Names.back().empty() || !HasGameHeaders(Kind) || View.Extent.Stored <= 0) {
            continue;
        }
        TStreamEntryReader Reader(Stream, View.Record.Offset, View.Extent.Stored);
        const std::optional<TPayload> Found = FindPayload(Kind, Reader);
        if (!Found) {
            continue;
        }
        const std::string Number = PadNumber(View.Index, Survey.Digits);
        Names.back() = Number + Found->Extension;
        const std::int64_t Length = View.Extent.Stored - Found->Start;
        if (Mode != TPayloadMode::Convert || Length > kMaxConvertedPayload) {
            continue;
        }
        Payload.resize(static_cast<std::size_t>(Length));
        const std::int64_t Got =
            Stream.ReadApart(View.Record.Offset + Found->Start, Payload.data(), Length);
        if (Got == Length && CanConvert(Kind, Payload)) {
            Names.back() = Number + ConvertedExtension(Kind);
        }
    }
    return Names;
}

} // namespace quorvin
