#pragma once

// The payload cut out of an entry (PayloadCut.h) made into a file of a current format: a TGA
// texture into a PNG image, a 3D Studio model into a binary glTF 2.0 file. Sounds stay as they are:
// WAV and MP3 files play everywhere.

#include "archive/ArchiveHeader.h"
#include "runtime/StopCheck.h"
#include "runtime/TError.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvin {

// Payloads longer than this are written as they are: a texture or a model of the game's time is a
// small fraction of it, and a conversion holds the payload and its result in memory.
inline constexpr std::int64_t kMaxConvertedPayload = std::int64_t{256} << 20;

// A model's glTF file may be up to kMaxGlbPerPayloadByte times as long as the model: a model of
// no more than this makes one of about 1 GiB at worst, well within what the format holds (4 GiB),
// and still far more than any model of the game's time.
inline constexpr std::int64_t kMaxConvertedModel = std::int64_t{32} << 20;

// The longest payload of Kind that is converted: kMaxConvertedModel for a model,
// kMaxConvertedPayload otherwise.
std::int64_t MostConvertedPayload(TArchiveKind Kind);

struct TConversion {
    std::string Extension; // ".png", ".glb"
    std::vector<std::byte> Bytes;
};

// Texture and model archives.
bool HasConversion(TArchiveKind Kind);

// The extension of a converted payload of that kind: ".png", ".glb"; "" for sounds.
std::string ConvertedExtension(TArchiveKind Kind);

class TEntryReader;

// A conversion that could not have the memory it needed; the text says so.
class TConversionWithoutMemory : public TError {
public:
    using TError::TError;
};

// The file a payload of Kind becomes. An exception of its reader or writer (TTgaError,
// TModelError, TPngError), whose text says why, where it cannot be converted;
// TConversionWithoutMemory where the memory for it cannot be had, all it took given back. Stop is
// checked every few milliseconds.
TConversion ConvertPayload(TArchiveKind Kind, std::span<const std::byte> Payload,
                           const TStopCheck& Stop = {});

// The bytes a conversion of Payload holds at most while it runs, the payload's own left out: for
// an image, its decoded pixels and the file made of them, by what its header says; for a model,
// what is read of it and the file made of it, by its length.
std::int64_t ConversionFootprint(TArchiveKind Kind, std::span<const std::byte> Payload);

// Whether ConvertPayload makes a file of the entry's payload, the bytes from Start on: it is no
// longer than MostConvertedPayload, and its image or model can be read. Far cheaper than the
// conversion, for a listing: an image is walked as a stream, no pixel made; a model is read with
// none of its vertices kept.
bool CanConvert(TArchiveKind Kind, TEntryReader& Entry, std::int64_t Start);

} // namespace quorvin
