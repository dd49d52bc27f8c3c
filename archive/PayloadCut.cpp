/*
 * Ties an archive's kind to the search for the payload in its entries and to the extension of the
 * file cut out, so that the two agree.
 */
#include "archive/PayloadCut.h"

#include "archive/ModelPayload.h"
#include "archive/TgaPayload.h"

namespace quorvin {

bool HasGameHeaders(TArchiveKind Kind) {
    return Kind == TArchiveKind::Texture || Kind == TArchiveKind::Model;
}

std::string PayloadExtension(TArchiveKind Kind) {
    switch (Kind) {
    case TArchiveKind::Sound:
        break;
    case TArchiveKind::Texture:
        return ".tga";
    case TArchiveKind::Model:
        return ".3ds";
    }
    return "";
}

std::optional<TPayload> FindPayload(TArchiveKind Kind, TEntryReader& Entry) {
    std::optional<std::int64_t> Start;
    switch (Kind) {
    case TArchiveKind::Sound:
        return std::nullopt;
    case TArchiveKind::Texture:
        Start = FindTgaPayload(Entry);
        break;
    case TArchiveKind::Model:
        Start = Find3dsPayload(Entry);
        break;
    }
    // The optional is tested, not the number in it: a payload at offset 0 still counts as found.
    if (!Start) {
        return std::nullopt;
    }
    return TPayload{*Start, PayloadExtension(Kind)};
}

} // namespace quorvin
