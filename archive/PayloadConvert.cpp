#include "archive/PayloadConvert.h"

#include "archive/GltfWriter.h"
#include "archive/Model.h"
#include "archive/Model3ds.h"
#include "archive/TEntryReader.h"
#include "archive/TgaCheck.h"
#include "archive/TgaImage.h"
#include "runtime/PngCodec.h"
#include "runtime/Translation.h"

#include <new>
#include <stdexcept>

namespace quorvin {

namespace {

// The bytes a model's conversion holds for each byte of the model at most: what is read of it
// (a vertex takes the bytes it took in the file, a face two and a half times them), and the glTF
// file made of it twice over while its JSON, its binary data and the file itself all stand.
constexpr std::int64_t kModelFootprint = 16 + 2 * static_cast<std::int64_t>(kMaxGlbPerPayloadByte);

} // namespace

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

TConversion ConvertPayload(TArchiveKind Kind, std::span<const std::byte> Payload,
                           const TStopCheck& Stop) {
    try {
        if (Kind == TArchiveKind::Texture) {
            return {".png", EncodePng(ToPixelImage(DecodeTga(Payload, Stop)), Stop)};
        }
        return {".glb", WriteGlb(Read3ds(Payload, Stop), Stop)};
    } catch (const std::bad_alloc&) {
        throw TConversionWithoutMemory(Tr("there was not enough memory for it"));
    } catch (const std::length_error&) {
        throw TConversionWithoutMemory(Tr("there was not enough memory for it"));
    }
}

std::int64_t MostConvertedPayload(TArchiveKind Kind) {
    return Kind == TArchiveKind::Model ? kMaxConvertedModel : kMaxConvertedPayload;
}

std::int64_t ConversionFootprint(TArchiveKind Kind, std::span<const std::byte> Payload) {
    const auto Length = static_cast<std::int64_t>(Payload.size());
    if (Kind != TArchiveKind::Texture) {
        return kModelFootprint * Length;
    }
    try {
        // The pixels as read (four bytes each, narrowed where they lie), and a PNG file, which
        // holds no more than the TGA's data by much.
        const TTgaHeader Header = ReadTgaHeader(Payload, Payload.size());
        return 4 * std::int64_t{Header.Width} * Header.Height + Length;
    } catch (const TTgaError&) {
        return 0; // refused before anything is taken
    }
}

bool CanConvert(TArchiveKind Kind, TEntryReader& Entry, std::int64_t Start) {
    const std::int64_t Length = Entry.Size() - Start;
    if (Length > MostConvertedPayload(Kind)) {
        return false;
    }
    try {
        if (Kind == TArchiveKind::Texture) {
            CheckTga(Entry, Start);
            return true;
        }
        std::vector<std::byte> Payload(static_cast<std::size_t>(Length));
        if (Entry.ReadAt(Start, Payload) != Length) {
            return false;
        }
        Check3ds(Payload);
        return true;
    } catch (const TTgaError&) {
    } catch (const TModelError&) {
    }
    return false;
}

} // namespace quorvin
