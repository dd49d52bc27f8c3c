#pragma once

// The payload cut out of an entry (PayloadCut.h) made into a file of a current format: a TGA
// texture into a PNG image, a 3D Studio model into a binary glTF 2.0 file. Sounds stay as they are:
// WAV and MP3 files play everywhere.

#include "archive/ArchiveHeader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvin {

// Payloads longer than this are written as they are: a texture or a model of the game's time is a
// small fraction of it, and a conversion holds the payload and its result in memory.
inline constexpr std::int64_t kMaxConvertedPayload = std::int64_t{256} << 20;

struct TConversion {
    std::string Extension; // ".png", ".glb"
    std::vector<std::byte> Bytes;
};

// Texture and model archives.
bool HasConversion(TArchiveKind Kind);

// The extension of a converted payload of that kind: ".png", ".glb"; "" for sounds.
std::string ConvertedExtension(TArchiveKind Kind);

// The file a payload of Kind becomes. An exception of its reader or writer (TTgaError,
// TModelError, TPngError), whose text says why, where it cannot be converted.
TConversion ConvertPayload(TArchiveKind Kind, std::span<const std::byte> Payload);

// Whether ConvertPayload makes a file of the payload: its image or model can be read. Cheaper than
// the conversion itself, for a listing.
bool CanConvert(TArchiveKind Kind, std::span<const std::byte> Payload);

} // namespace quorvin
