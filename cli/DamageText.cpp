/*
 * Builds the sentences that report damage and entries written as they are. Each function passes a
 * whole sentence to the translation and fills its numbered places afterwards, so that a
 * translation may put the parts in another order.
 */
#include "cli/DamageText.h"

#include "runtime/NumberText.h"
#include "runtime/Translation.h"

namespace quorvin {

std::string DamageText(const std::string& Name, const TEntryRecord& Record,
                       const TEntryExtent& Extent) {
    // Every other state falls through to the byte count below, so an extent that is not damaged
    // would still be described as cut short.
    if (Extent.State == TEntryState::BadOffset) {
        return FormatText(Tr("{0} is empty: its data offset {1} lies outside the archive"),
                          {Name, IntToStr(Record.Offset)});
    }
    // The English words count bytes alike for one and many; other languages need not.
    return FormatText(TrN("{0} holds {1} of {2} bytes: the archive ends first",
                          "{0} holds {1} of {2} bytes: the archive ends first", Record.Size),
                      {Name, IntToStr(Extent.Stored), IntToStr(Record.Size)});
}

std::string TableCutText(std::int32_t Records, std::int32_t Count) {
    return FormatText(Tr("the table ends after record {0} of {1}: the archive is cut short"),
                      {IntToStr(Records), IntToStr(Count)});
}

std::string NoPayloadText(const std::string& Name, TArchiveKind Kind) {
    // Any kind but Texture gets the model's words, Sound included.
    return FormatText(Kind == TArchiveKind::Texture
                          ? Tr("{0} holds no TGA image: written whole")
                          : Tr("{0} holds no 3D Studio model: written whole"),
                      {Name});
}

std::string NotConvertedText(std::int32_t Index, const std::string& Name, TArchiveKind Kind,
                             const std::string& Reason) {
    // The places are numbered by the list at the end, not by the parameters: {1} is Reason and {2}
    // is Name.
    return FormatText(Kind == TArchiveKind::Texture
                          ? Tr("the TGA image of entry {0} was not converted: {1}; written as {2}")
                          : Tr("the 3D Studio model of entry {0} was not converted: {1}; written "
                               "as {2}"),
                      {IntToStr(Index), Reason, Name});
}

std::string NegativeCountText(std::int32_t Count) {
    return FormatText(Tr("the archive's entry count is negative ({0})"), {IntToStr(Count)});
}

} // namespace quorvin
