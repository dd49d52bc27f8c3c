#include "archive/PayloadConvert.h"

#include "archive/GltfWriter.h"
#include "archive/Model.h"
#include "archive/Model3ds.h"
#include "archive/TgaImage.h"
#include "runtime/PngCodec.h"

namespace quorvin {

bool HasConversion(TArchiveKind Kind) {
    return Kind == TArchiveKind::Texture || Kind == TArchiveKind::Model;
}

std::string ConvertedExtension(TArchiveKind Kind) {
    switch (Kind) {
    case TArchiveKind::Sound:
        break;
    case TArchiveKind::Texture:
        return ".png";
    case TArchiveKind::Model:
        return ".glb";
    }
    return "";
}

TConversion ConvertPayload(TArchiveKind Kind, std::span<const std::byte> Payload) {
    if (Kind == TArchiveKind::Texture) {
        return {".png", EncodePng(ToPixelImage(DecodeTga(Payload)))};
    }
    return {".glb", WriteGlb(Read3ds(Payload))};
}

bool CanConvert(TArchiveKind Kind, std::span<const std::byte> Payload) {
    try {
        if (Kind == TArchiveKind::Texture) {
            DecodeTga(Payload);
        } else {
            Read3ds(Payload);
        }
        return true;
    } catch (const TTgaError&) {
    } catch (const TModelError&) {
    }
    return false;
}

} // namespace quorvin
