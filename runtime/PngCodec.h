#pragma once

// PNG files, through the system's codec: libpng on Linux (runtime/posix/PngCodec.cpp), the Windows
// Imaging Component on Windows (runtime/win32/PngCodec.cpp). Both write the smallest file their
// codec makes of the pixels, lossless, and read any PNG back as 8-bit RGBA.

#include "runtime/StopCheck.h"
#include "runtime/TError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvin {

// How the pixels of an image are laid out: 8 bits a channel, or an 8-bit index into a palette.
enum class TPixelFormat { Grey, GreyAlpha, Rgb, Rgba, Indexed };

// The bytes one pixel of Format takes: 1 to 4.
std::size_t BytesPerPixel(TPixelFormat Format);

// An image in memory, top row first, each row left to right, with no padding between rows.
struct TPixelImage {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    TPixelFormat Format = TPixelFormat::Rgba;
    // Width x Height x BytesPerPixel(Format).
    std::vector<std::uint8_t> Pixels;
    // Indexed only: RGBA, four bytes an entry, 1 to 256 entries.
    std::vector<std::uint8_t> Palette;
};

// A PNG the codec could not read or make; the text names why, in the codec's words or ours ("not
// a PNG file").
class TPngError : public TError {
public:
    using TError::TError;
};

// TPngError unless Image is one that EncodePng can write: pixels of its size and format, at least
// one of them, and for an indexed image a palette of 1 to 256 whole entries that every index
// lies within. Both sides of the codec check an image with it before they write it.
void CheckPixelImage(const TPixelImage& Image);

// The PNG file of Image: every pixel as it is, at the codec's best compression. Stop is checked
// between rows.
std::vector<std::byte> EncodePng(const TPixelImage& Image, const TStopCheck& Stop = {});

// What the header of a PNG file says of its image, read before the codec sees it.
struct TPngHeader {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint8_t BitDepth = 0;
    std::uint8_t ColourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool Interlaced = false;
};

// The header of a file that starts with the PNG signature and an IHDR chunk of 13 bytes; nullopt
// for any other, which is the codec's to refuse.
std::optional<TPngHeader> ReadPngHeader(std::span<const std::byte> Bytes);

// The largest image DecodePng reads: a caller that knows the size it wants says so, and a file
// whose header asks for more is refused before a row is read.
struct TPngLimits {
    std::uint32_t MostWidth = 32768;
    std::uint32_t MostHeight = 32768;
    std::uint64_t MostPixels = std::uint64_t{1} << 26;
};

// TPngError, saying what was asked for, where Header asks for an image past Limits.
void CheckPngLimits(const TPngHeader& Header, const TPngLimits& Limits);

// The pixels of a PNG file, whatever its colour type and depth, as Rgba (an image without alpha
// reads as opaque). TPngError for bytes that are no PNG the codec reads whole, and for an image
// past Limits. The pixels take memory as the file's rows arrive, never more than the file can
// hold; Stop is checked between rows.
TPixelImage DecodePng(std::span<const std::byte> Bytes, const TPngLimits& Limits = {},
                      const TStopCheck& Stop = {});

} // namespace quorvin
