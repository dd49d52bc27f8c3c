#include "archive/PayloadCut.h"

#include "archive/ModelPayload.h"
#include "archive/TgaPayload.h"

namespace quorvin {

bool HasGameHeaders(TArchiveKind Kind) {
    return Kind == TArchiveKind::Texture || Kind == TArchiveKind::Model;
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
    if (!Start) {
        return std::nullopt;
    }
    return TPayload{*Start, Kind == TArchiveKind::Texture ? ".tga" : ".3ds"};
}

} // namespace quorvin
