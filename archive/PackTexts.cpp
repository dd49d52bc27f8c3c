#include "archive/PackTexts.h"

#include "archive/PackPlan.h"
#include "runtime/NumberText.h"

namespace quorvin {

std::string PassedOverText(const std::string& File, const std::string& Reason) {
    return File + ": passed over: " + Reason;
}

std::string EntryFileRefusedText(const std::string& File, const std::string& Reason) {
    return File + ": " + Reason;
}

std::string PastCountReason(std::int32_t Records) {
    return "the archive has no such entry (its table holds " + IntToStr(Records) +
           (Records == 1 ? " record)" : " records)");
}

std::string EmptyRecordReason(std::int32_t Index) {
    return "entry " + IntToStr(Index) + " is an empty record";
}

std::string WrongNameReason(std::int32_t Index, const std::string& Names) {
    return "entry " + IntToStr(Index) + " is unpacked as " + Names;
}

std::string NoPayloadReason(std::int32_t Index, const std::string& Whole) {
    return "no payload was found behind the game's header of entry " + IntToStr(Index) +
           ": it is unpacked whole, as " + Whole;
}

std::string TwoFilesReason(const std::string& Other) {
    return "both this file and " + Other + " differ from the same entry";
}

std::string TooLargeText(const std::string& NewPak, std::int64_t Size) {
    return NewPak + ": the archive would be " + IntToStr(Size) +
           " bytes long, past the format's limit of 2 GiB (2147483648 bytes)";
}

std::string TableCutShortText(const std::string& NewPak) {
    return NewPak + ": the original's table runs past its end; entries that do not fit in place "
                    "cannot be appended, which would lengthen the table";
}

std::string EntryPastTheEndText(const std::string& Name, std::int32_t Index) {
    return Name + ": entry " + IntToStr(Index) +
           " runs past the end of the original: what is appended there would become part of "
           "it, so entries that do not fit in place cannot be appended";
}

std::string RecordInsideEntryText(const std::string& File, std::int32_t Index,
                                  const std::string& KeptName, std::int32_t Kept) {
    return File + ": the record of entry " + IntToStr(Index) + " lies inside the data of entry " +
           IntToStr(Kept) + " (" + KeptName + "), which would change with it";
}

std::string SameFileText(const std::string& NewPak, const std::string& Original) {
    return NewPak + ": it is the original archive " + Original + ": give another name";
}

std::string ReplacementText(const TReplacement& Replacement) {
    return Replacement.Path + ": entry " + IntToStr(Replacement.Index) + ", " +
           IntToStr(Replacement.Size) + " bytes, " +
           (Replacement.Placement == TPlacement::InPlace
                ? std::string("in place")
                : "appended at " + IntToStr(Replacement.Offset));
}

std::string PackSummaryText(std::int32_t InPlace, std::int32_t Appended, bool DryRun) {
    const std::int32_t Replaced = InPlace + Appended;
    if (Replaced == 0) {
        return DryRun ? "no file differs from its entry: nothing would be replaced"
                      : "no file differs from its entry: the new archive is a copy of the original";
    }
    return IntToStr(Replaced) + (Replaced == 1 ? " entry " : " entries ") +
           (DryRun ? "would be replaced (" : "replaced (") + IntToStr(InPlace) + " in place, " +
           IntToStr(Appended) + " appended)" + (DryRun ? "; nothing written" : "");
}

} // namespace quorvin
