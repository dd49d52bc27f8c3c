#include "cli/DamageText.h"

namespace quorvin {

std::string DamageText(const std::string& Name, const TEntryRecord& Record,
                       const TEntryExtent& Extent) {
    if (Extent.State == TEntryState::BadOffset) {
        return Name + " is empty: its data offset " + std::to_string(Record.Offset) +
               " lies outside the archive";
    }
    return Name + " holds " + std::to_string(Extent.Stored) + " of " + std::to_string(Record.Size) +
           " bytes: the archive ends first";
}

std::string TableCutText(std::int32_t Records, std::int32_t Count) {
    return "the table ends after record " + std::to_string(Records) + " of " +
           std::to_string(Count) + ": the archive is cut short";
}

std::string NoPayloadText(const std::string& Name, TArchiveKind Kind) {
    return Name + " holds no " + (Kind == TArchiveKind::Texture ? "TGA image" : "3D Studio model") +
           ": written whole";
}

std::string NegativeCountText(std::int32_t Count) {
    return "the archive's entry count is negative (" + std::to_string(Count) + ")";
}

} // namespace quorvin
